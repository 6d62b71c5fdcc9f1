#pragma once

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace lv::test {

// A shown QQuickView of the given size holding a QML scene given as text.
class TestView
{
public:
    explicit TestView(const QByteArray &qml, QSize size = {800, 600})
    {
        const QString path = m_dir.filePath(QStringLiteral("Scene.qml"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(qml);
        file.close();
        // Qt 6.4 puts the static modules at qrc:/<URI>/.
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(size);
        view.setSource(QUrl::fromLocalFile(path));
        if (view.status() != QQuickView::Ready) {
            for (const QQmlError &e : view.errors())
                qWarning().noquote() << e.toString();
            return;
        }
        view.show();
        view.requestActivate();
        m_ready = QTest::qWaitForWindowExposed(&view);
    }

    bool ready() const { return m_ready; }
    QQuickItem *root() const { return view.rootObject(); }

    template<typename T = QQuickItem>
    T *find(const char *objectName) const
    {
        return root() ? root()->findChild<T *>(QLatin1String(objectName)) : nullptr;
    }

    QQuickView view;

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

} // namespace lv::test

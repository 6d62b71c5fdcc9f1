#pragma once

#include "utils/network_image_factory.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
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
        // Network images as the app loads them: through the shared disk cache.
        NetworkImageFactory::install(*view.engine());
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

    // One more frame drawn: layouts (a Flow, a Row) place their items only
    // when the scene is polished for a frame, and arrows read where items are.
    bool nextFrame()
    {
        QSignalSpy frames(&view, &QQuickWindow::frameSwapped);
        view.update();
        return frames.wait(5000);
    }
    QQuickItem *root() const { return view.rootObject(); }

    // Also finds items that views and repeaters made (they have no QObject parent).
    template<typename T = QQuickItem>
    T *find(const char *objectName) const
    {
        if (!root())
            return nullptr;
        // Names may be Persian: read them as UTF-8.
        const QString name = QString::fromUtf8(objectName);
        if (T *found = root()->findChild<T *>(name))
            return found;
        return qobject_cast<T *>(findItem(root(), name));
    }

    QQuickView view;

private:
    static QQuickItem *findItem(QQuickItem *item, const QString &name)
    {
        for (QQuickItem *child : item->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    QTemporaryDir m_dir;
    bool m_ready = false;
};

} // namespace lv::test

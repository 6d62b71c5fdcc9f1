#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickItem>

namespace lv {

class PageScopedHolder;
class ShellPageScopeAttached;

// Carries the page id of the shell page around it and whether that page is the
// one in view. Views inside ask through the attached properties
// (ShellPageScope.pageId, ShellPageScope.pageVisible); page-scoped holders
// declared inside are told their page and disposed when the page goes.
class ShellPageScope : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(lv::ShellPageScopeAttached)
    Q_PROPERTY(int pageId READ pageId WRITE setPageId NOTIFY pageIdChanged)
    Q_PROPERTY(bool pageVisible READ pageVisible WRITE setPageVisible NOTIFY pageVisibleChanged)

public:
    explicit ShellPageScope(QQuickItem *parent = nullptr);
    ~ShellPageScope() override;

    // QML cannot assign 64-bit integers; page ids stay far below 2^31.
    int pageId() const { return m_pageId; }
    void setPageId(int id);
    bool pageVisible() const { return m_pageVisible; }
    void setPageVisible(bool visible);

    // The nearest scope around `object` (an item, or an object declared inside one).
    static ShellPageScope *of(const QObject *object);
    static ShellPageScopeAttached *qmlAttachedProperties(QObject *object);

    void adopt(PageScopedHolder *holder);

Q_SIGNALS:
    void pageIdChanged();
    void pageVisibleChanged();

private:
    int m_pageId = -1;
    bool m_pageVisible = false;
    QList<QPointer<PageScopedHolder>> m_holders;
};

// What a view inside a shell page knows of its page. Outside any page the id
// is -1 and the page never visible.
class ShellPageScopeAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qint64 pageId READ pageId NOTIFY changed)
    Q_PROPERTY(bool pageVisible READ pageVisible NOTIFY changed)
    Q_PROPERTY(bool inPage READ inPage NOTIFY changed)

public:
    explicit ShellPageScopeAttached(QObject *attachee);

    qint64 pageId() const { return m_scope ? m_scope->pageId() : -1; }
    bool pageVisible() const { return m_scope && m_scope->pageVisible(); }
    bool inPage() const { return m_scope; }

Q_SIGNALS:
    void changed();

private:
    void resolve();

    QObject *m_attachee;
    QPointer<ShellPageScope> m_scope;
    QList<QMetaObject::Connection> m_connections;
};

// Base of the page-scoped state holders: declared inside a page's view, it
// learns its page when it is complete and is disposed with the page (before
// the page's views go), so its answers in flight are dropped.
class PageScopedHolder : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qint64 pageId READ pageId NOTIFY pageChanged)
    Q_PROPERTY(bool pageVisible READ pageVisible NOTIFY pageChanged)

public:
    explicit PageScopedHolder(QObject *parent = nullptr);

    qint64 pageId() const { return m_scope ? m_scope->pageId() : -1; }
    bool pageVisible() const { return m_scope && m_scope->pageVisible(); }
    bool isDisposed() const { return m_disposed; }

    void classBegin() override { }
    void componentComplete() override;
    // Called once, by the page's scope or by whoever owns a holder made outside one.
    void dispose();

Q_SIGNALS:
    void pageChanged();

protected:
    // The page came into view or left it.
    virtual void pageVisibilityChanged(bool visible) { Q_UNUSED(visible) }
    // Stop notifying and drop what is under way.
    virtual void disposed() { }

private:
    QPointer<ShellPageScope> m_scope;
    bool m_disposed = false;
};

} // namespace lv

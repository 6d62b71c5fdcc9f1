#pragma once

#include <QJSEngine>
#include <QList>
#include <QObject>

#include <exception>
#include <functional>

class QQmlEngine;

namespace lv {

// The eight application-wide state holders, in the order the root application
// lists them (a later holder may read an earlier one when it is made). Each is
// made on first use, from C++ through read<T>() or from QML as a singleton of
// the same name, and lives as long as the application. The frame knows them
// only by name: the composition root (app/main) gives each its factory.
class GlobalProviders
{
public:
    enum class Holder {
        AuthProvider,
        ProfileProvider,
        PaymentController,
        HomeProvider,
        ArchiveProvider,
        WatchlistProvider,
        NotificationProvider,
        ShellProvider,
    };
    static constexpr int kCount = 8;

    using Factory = std::function<QObject *()>;

    // The holders in order (Injector.globalProviders).
    static QList<Holder> list();

    // The holder, made on first use.
    template<typename T>
    static T &read()
    {
        return *static_cast<T *>(read(T::kHolder));
    }
    static QObject *read(Holder holder);
    // The holder if it was made, else null: a holder never made holds nothing.
    template<typename T>
    static T *existing()
    {
        return static_cast<T *>(existing(T::kHolder));
    }
    static QObject *existing(Holder holder);

    // The composition's own factory of a holder.
    static void compose(Holder holder, Factory factory);
    // Tests put a holder of their own in place, made on its first read; an
    // empty factory gives the composition's back.
    static void setFactory(Holder holder, Factory factory);
};

} // namespace lv

// Declares an application-wide holder: its place in GlobalProviders, the one
// instance() and the QML singleton's factory.
#define LV_GLOBAL_HOLDER(Type)                                                                                     \
public:                                                                                                            \
    static constexpr ::lv::GlobalProviders::Holder kHolder = ::lv::GlobalProviders::Holder::Type;                  \
    static Type &instance() { return ::lv::GlobalProviders::read<Type>(); }                                        \
    static Type *create(QQmlEngine *, QJSEngine *js)                                                               \
    {                                                                                                              \
        /* A holder that cannot be made (before the core started) is a QML   */                                    \
        /* error: an exception through the engine would end the program.     */                                    \
        Type *holder = nullptr;                                                                                    \
        try {                                                                                                      \
            holder = &instance();                                                                                  \
        } catch (const std::exception &error) {                                                                    \
            js->throwError(QString::fromUtf8(error.what()));                                                       \
            return nullptr;                                                                                        \
        }                                                                                                          \
        QJSEngine::setObjectOwnership(holder, QJSEngine::CppOwnership);                                            \
        return holder;                                                                                             \
    }                                                                                                              \
                                                                                                                   \
private:

#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace lv {

class AccountRepository;
class ApiClient;
class AuthRepository;
class CatalogRepository;
class CommentsRepository;
class ContentRepository;
class DiscoverRepository;
class FinanceRepository;
class LvCoreServices;
class NotificationsRepository;
class PeopleRepository;
class ProviderContainer;
class SystemRepository;

// One entry of the application-wide container: built on first read from other
// entries, then kept for the container's life.
template<typename T>
struct Provider
{
    QString name;
    std::function<std::shared_ptr<T>(ProviderContainer &, QString *error)> create;
};

class ProviderContainer
{
public:
    // The entry's value, built on first use; null with the error when it cannot be built.
    template<typename T>
    std::shared_ptr<T> read(const Provider<T> &provider, QString *error = nullptr)
    {
        if (auto it = m_values.constFind(provider.name); it != m_values.constEnd())
            return std::static_pointer_cast<T>(*it);
        QString why;
        std::shared_ptr<T> value = provider.create(*this, &why);
        if (!value) {
            if (error)
                *error = why;
            return nullptr;
        }
        m_values.insert(provider.name, value);
        return value;
    }

    // Replaces what the entry would build; only before its first read.
    template<typename T>
    void override(const Provider<T> &provider, std::shared_ptr<T> value)
    {
        m_values.insert(provider.name, std::move(value));
    }

private:
    QHash<QString, std::shared_ptr<void>> m_values;
};

// Must be overridden with the started core services.
extern const Provider<LvCoreServices> lvCoreProvider;
extern const Provider<ApiClient> apiClientProvider;
extern const Provider<CatalogRepository> catalogRepositoryProvider;
extern const Provider<DiscoverRepository> discoverRepositoryProvider;
extern const Provider<CommentsRepository> commentsRepositoryProvider;
extern const Provider<PeopleRepository> peopleRepositoryProvider;
extern const Provider<NotificationsRepository> notificationsRepositoryProvider;
extern const Provider<FinanceRepository> financeRepositoryProvider;
extern const Provider<SystemRepository> systemRepositoryProvider;
extern const Provider<AuthRepository> authRepositoryProvider;
extern const Provider<ContentRepository> contentRepositoryProvider;
extern const Provider<AccountRepository> accountRepositoryProvider;

} // namespace lv

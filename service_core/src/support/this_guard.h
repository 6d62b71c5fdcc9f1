#pragma once

#include <QPointer>

namespace lv {

// The one guard of `this` across a co_await: the object may be gone when the
// answer comes. Check it after every await:
//     const auto self = guardThis(this);
//     co_await ...;
//     if (!self)
//         co_return;
template<typename T>
[[nodiscard]] QPointer<T> guardThis(T *object)
{
    return QPointer<T>(object);
}

} // namespace lv

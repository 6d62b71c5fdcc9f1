#pragma once

#include "api/api_failure.h"

#include <QString>

namespace lv::FailureText {

// The Persian text a screen shows for any failure.
QString of(const ApiFailure &failure);

} // namespace lv::FailureText

// The framework's error: an exception carrying a host status code. It never leaves the
// library: every exported routine catches it and answers its code.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "adapter/framework/host_interface.h"

class CVAEError : public std::runtime_error {
public:
    explicit CVAEError(TessStatus code, const char* what = "host framework error")
        : std::runtime_error(what), code(code) {}
    TessStatus GetCode() const { return code; }

private:
    TessStatus code;
};

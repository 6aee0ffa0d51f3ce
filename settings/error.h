#pragma once

#include <stdexcept>

namespace settings {

// A failure whose message, in UTF-8, is shown to the user as it stands.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace settings

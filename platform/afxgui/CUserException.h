#pragma once
// Ends an operation the user has already been told about (a failed data exchange).
#include <exception>

class CUserException : public std::exception {
public:
    const char* what() const noexcept override { return "operation ended after a message"; }
};

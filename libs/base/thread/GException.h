#pragma once
#include <exception>
#include <string>

// The base library's exception type; Thread reports it by name when a hook throws it.
class GException : public std::exception {
public:
    explicit GException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

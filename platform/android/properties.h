// Stand-in for Android's system properties: a table inside the process. Any thread may call.
#pragma once

// The size of a value's buffer, its NUL included.
inline constexpr int PROPERTY_VALUE_MAX = 92;

extern "C" {

// Copies the value of `key`, or `defaultValue` when it is unset or empty, to `value`. Returns the length copied.
int property_get(const char* key, char* value, const char* defaultValue);

// Returns 0, or -1 for a value that is too long.
int property_set(const char* key, const char* value);
}

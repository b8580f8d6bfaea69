#pragma once

#include <cstdlib>
#include <memory>

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

// Owns memory from `malloc`, `calloc` or `strdup` until an interface hands it out with `release()`.
template <typename T>
using Malloced = std::unique_ptr<T, FreeDeleter>;

#pragma once

// ZV_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer (and its leak checker), 0 otherwise.
// gcc says so with __SANITIZE_ADDRESS__, clang (before 16) only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZV_ADDRESS_SANITIZER
#define ZV_ADDRESS_SANITIZER 0
#endif

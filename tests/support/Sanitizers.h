#pragma once
// Whether the tests run under AddressSanitizer (GCC says so with
// __SANITIZE_ADDRESS__, clang through __has_feature): memory figures say
// little there (quarantine and shadow memory), and large inputs are read
// several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

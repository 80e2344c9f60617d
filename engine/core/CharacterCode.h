#pragma once
/// \file
/// Integers given where a character is expected: which character they name.
///
/// The calls that take a character have a `char` form (ASCII) and a `char32_t` form (a
/// code point). An integer of any other type - `0`, `'0' + n`, an `int` holding a `char`,
/// an `unsigned char`, a `long` - goes to a third form, a template that reads it as a
/// character code and hands it to one of the other two, so that no such call is
/// ambiguous:
///
/// | The integer | Read as |
/// |---|---|
/// | -128 to 127 | the `char` of that value: what the `char` form does with it |
/// | 128 to 0xFFFFFFFF | the code point of that value: what the `char32_t` form does with it |
/// | below -128, above 0xFFFFFFFF | no character (each call says what it does then) |
///
/// So `'0' + n` and a literal `0` mean what they meant before the `char32_t` forms, a
/// `char` passed through an `int` (a byte beyond ASCII included, negative where `char` is
/// signed) means what the `char` itself means, and 233 is U+00E9 'é'.

#include <type_traits>

namespace kx {

/// True (`value`) for the integer types read as character codes: every integer type
/// except `char` and `char32_t`, which have forms of their own.
template <typename Code>
struct IsCharacterCode : std::integral_constant<bool, std::is_integral<Code>::value &&
                                                          !std::is_same<Code, char>::value &&
                                                          !std::is_same<Code, char32_t>::value> {};

/// What an integer character code names (see the table above).
enum class CodeReading {
  AS_CHAR,        ///< -128 to 127: the `char` of that value
  AS_CODE_POINT,  ///< 128 to 0xFFFFFFFF: the `char32_t` of that value
  NO_CHARACTER,   ///< anything else
};

/// How the character calls read the integer `code`.
template <typename Code>
constexpr CodeReading readCharacterCode(Code code) {
  static_assert(std::is_integral<Code>::value, "a character code is an integer");
  constexpr unsigned long long largest = 0xFFFFFFFFull;
  if constexpr (std::is_signed<Code>::value) {
    const long long value = code;
    if (value < -128) return CodeReading::NO_CHARACTER;
    if (value < 128) return CodeReading::AS_CHAR;
    return static_cast<unsigned long long>(value) > largest ? CodeReading::NO_CHARACTER
                                                            : CodeReading::AS_CODE_POINT;
  } else {
    const unsigned long long value = code;
    if (value < 128) return CodeReading::AS_CHAR;
    return value > largest ? CodeReading::NO_CHARACTER : CodeReading::AS_CODE_POINT;
  }
}

}  // namespace kx

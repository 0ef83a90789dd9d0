// Base64 for byte blocks in XML (standard alphabet, "=" padding) and a variant whose output can stand in a
// value name ("." and "_" for 62 and 63, no padding). Every result is a new array freed with array delete.
#pragma once

#include <cstddef>

namespace Tessik::Serialization {

char* EncodeBase64(const void* data, std::size_t size);
// The array keeps the full padded length; where the standard form has "=" it holds zero bytes.
char* EncodeSafeBase64(const void* data, std::size_t size);

// The decoded size of standard Base64 text, or 0 when the text is null, empty or malformed (a length that is
// not a multiple of 4, a byte outside the alphabet, more than two "=" or an "=" before the end).
std::size_t GetDecodedBase64Size(const char* text, std::size_t length);
// A new array, or null for null or malformed text. Size is left untouched for null text, 0 when malformed.
char* DecodeBase64(const char* text, std::size_t& size);
// The same with an int size, which is 0 whenever no array is returned.
char* DecodeBase64(const char* text, int& size);
// Decodes into a buffer of at least GetDecodedBase64Size bytes; returns the size written (0 when malformed).
std::size_t DecodeBase64Into(void* buffer, const char* text);

} // namespace Tessik::Serialization

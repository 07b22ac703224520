#pragma once
// The quick way through the PNG files the game mostly loads: 8-bit greyscale, grey with alpha,
// RGB or RGBA, not interlaced, holding nothing but IHDR, IDAT and IEND. The whole zlib stream is
// inflated in one call with libdeflate (many times faster than zlib's streaming inflate on large
// atlas pages; zlib where libdeflate is not to be had), then each row is unfiltered in place and copied out premultiplied.
//
// It takes only files it is sure of: every chunk's CRC checked, the stream's Adler-32 checked,
// the stream exactly as long as the rows and ending with the last IDAT, IEND last in the file.
// Anything else (another chunk, another format, a damaged or truncated file) is left to the
// general decoder, which decides it: the result for a file taken here is the one that decoder
// gives, byte for byte.
#include <cstdint>
#include <optional>
#include <span>

#include "render/Image.h"

namespace engine::png {

// The decoded, premultiplied picture; nullopt when the file is not one this path takes.
std::optional<Image> decodeSimple(std::span<const uint8_t> data);

// Whether the file is one this path takes as far as its chunks tell (signature, header, every
// CRC, the chunk order), and its size; nothing is inflated. What it accepts can still fail to
// decode, but only through a damaged zlib stream or filter byte, which the CRCs did not catch.
bool simpleSize(std::span<const uint8_t> data, uint32_t& width, uint32_t& height);

}  // namespace engine::png

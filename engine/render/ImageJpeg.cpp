// JPEG pictures through libjpeg (libjpeg-turbo's build of it).
//
// libjpeg reports errors by calling a handler that must not return; its default one ends the
// process. Ours records the message and longjmps back to the call that started the work. The
// calls that can jump live in small functions that own no C++ object and change none after
// their setjmp, so the jump skips no destructor and leaves no value indeterminate; the
// pictures are allocated by their callers, outside.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>

#include "platform/Budgets.h"
#include "render/Image.h"

namespace engine {

namespace {

// A hostile progressive file can ask for any number of scans over one picture; real ones
// have a dozen at most.
constexpr int kMaxScans = 1000;

struct Errors {
    jpeg_error_mgr base;  // first: libjpeg sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jumpWith(j_common_ptr info, const char* text) {
    auto* errors = reinterpret_cast<Errors*>(info->err);
    std::snprintf(errors->message, sizeof errors->message, "%s", text);
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void onError(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    jumpWith(info, text);
}

// A warning means corrupt or missing data that libjpeg would paper over (a cut file is
// finished with grey); the picture is refused whole instead, as a broken PNG is.
void onMessage(j_common_ptr info, int level) {
    if (level < 0) onError(info);
}

void silent(j_common_ptr) {}

void watchScans(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        jumpWith(info, "too many scans");
}

void installErrors(Errors& errors) {
    jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.base.output_message = silent;
    errors.message[0] = '\0';
}

struct Decoder {
    jpeg_decompress_struct info;
    Errors errors;
    jpeg_progress_mgr progress;
};

// Reads the header and chooses the output: RGBA for greyscale, YCbCr and RGB files.
bool readHeader(Decoder& d, const uint8_t* data, size_t size) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.progress = {};
    d.progress.progress_monitor = watchScans;
    d.info.progress = &d.progress;
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    if (d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK)
        jumpWith(reinterpret_cast<j_common_ptr>(&d.info), "CMYK pictures are not supported");
    d.info.out_color_space = JCS_EXT_RGBA;
    return true;
}

bool readPixels(Decoder& d, uint8_t* out, size_t rowBytes) {
    if (setjmp(d.errors.jump)) return false;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = out + size_t(d.info.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) jumpWith(reinterpret_cast<j_common_ptr>(&d.info), "no data");
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// The encoder's output: a growing malloc'd buffer that the caller frees.
struct Encoder {
    jpeg_compress_struct info;
    Errors errors;
    jpeg_destination_mgr destination;
    JOCTET* buffer = nullptr;
    size_t capacity = 0;
};

Encoder& encoderOf(j_compress_ptr info) { return *static_cast<Encoder*>(info->client_data); }

void startBuffer(j_compress_ptr info) {
    Encoder& e = encoderOf(info);
    e.capacity = 64 * 1024;
    e.buffer = static_cast<JOCTET*>(std::malloc(e.capacity));
    if (!e.buffer) jumpWith(reinterpret_cast<j_common_ptr>(info), "out of memory");
    e.destination.next_output_byte = e.buffer;
    e.destination.free_in_buffer = e.capacity;
}

boolean growBuffer(j_compress_ptr info) {
    Encoder& e = encoderOf(info);
    auto* grown = static_cast<JOCTET*>(std::realloc(e.buffer, e.capacity * 2));
    if (!grown) jumpWith(reinterpret_cast<j_common_ptr>(info), "out of memory");
    e.buffer = grown;
    e.destination.next_output_byte = e.buffer + e.capacity;
    e.destination.free_in_buffer = e.capacity;
    e.capacity *= 2;
    return TRUE;
}

void endBuffer(j_compress_ptr) {}

bool compress(Encoder& e, const uint8_t* rows, int width, int height, int components, const JpegOptions& o) {
    if (setjmp(e.errors.jump)) return false;
    jpeg_create_compress(&e.info);
    e.info.client_data = &e;
    e.destination.init_destination = startBuffer;
    e.destination.empty_output_buffer = growBuffer;
    e.destination.term_destination = endBuffer;
    e.info.dest = &e.destination;
    e.info.image_width = JDIMENSION(width);
    e.info.image_height = JDIMENSION(height);
    e.info.input_components = components;
    e.info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, o.quality < 1 ? 1 : o.quality > 100 ? 100 : o.quality, TRUE);
    if (o.progressive) jpeg_simple_progression(&e.info);
    jpeg_start_compress(&e.info, TRUE);
    const size_t rowBytes = size_t(width) * size_t(components);
    while (e.info.next_scanline < e.info.image_height) {
        auto row = const_cast<JSAMPROW>(rows + size_t(e.info.next_scanline) * rowBytes);
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

std::nullopt_t fail(std::string* error, const char* text) {
    if (error) *error = text;
    return std::nullopt;
}

}  // namespace

bool isJpeg(std::span<const uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::optional<Image> decodeJpeg(std::span<const uint8_t> data, std::string* error) {
    if (!isJpeg(data)) return fail(error, "not a JPEG file");
    Decoder d{};
    installErrors(d.errors);
    d.info.err = &d.errors.base;
    std::optional<Image> image;
    if (readHeader(d, data.data(), data.size())) {
        const uint64_t pixels = uint64_t(d.info.image_width) * d.info.image_height;
        if (d.info.image_width > kMaxImageSide || d.info.image_height > kMaxImageSide) {
            std::snprintf(d.errors.message, sizeof d.errors.message, "%ux%u is too large", d.info.image_width,
                          d.info.image_height);
        } else if (pixels > budget::kPicturePixels) {
            std::snprintf(d.errors.message, sizeof d.errors.message, "%.*s%ux%u is %llu pixels, at most %llu",
                          int(budget::kOverBudget.size()), budget::kOverBudget.data(), d.info.image_width,
                          d.info.image_height, static_cast<unsigned long long>(pixels),
                          static_cast<unsigned long long>(budget::kPicturePixels));
        } else {
            image.emplace(int(d.info.image_width), int(d.info.image_height));
            if (!readPixels(d, image->pixels.data(), image->rowBytes())) image.reset();
        }
    }
    jpeg_destroy_decompress(&d.info);
    // Every pixel is opaque, so the picture is already premultiplied.
    if (!image) return fail(error, d.errors.message[0] ? d.errors.message : "cannot be decoded");
    return image;
}

std::optional<std::string> encodeJpeg(const Image& image, const JpegOptions& options) {
    if (image.empty() || image.pixels.size() != image.rowBytes() * size_t(image.height)) return std::nullopt;
    const int components = options.greyscale ? 1 : 3;
    // The colour as drawn over black, which is what premultiplied values are.
    std::vector<uint8_t> rows(size_t(image.width) * size_t(image.height) * size_t(components));
    for (size_t p = 0, n = size_t(image.width) * size_t(image.height); p < n; ++p) {
        const uint8_t* px = image.pixels.data() + p * 4;
        if (components == 1)
            rows[p] = uint8_t((299u * px[0] + 587u * px[1] + 114u * px[2] + 500u) / 1000u);
        else
            std::memcpy(&rows[p * 3], px, 3);
    }
    Encoder e{};
    installErrors(e.errors);
    e.info.err = &e.errors.base;
    const bool ok = compress(e, rows.data(), image.width, image.height, components, options);
    const size_t length = ok ? e.capacity - e.destination.free_in_buffer : 0;
    std::optional<std::string> out;
    if (ok) out.emplace(reinterpret_cast<const char*>(e.buffer), length);
    jpeg_destroy_compress(&e.info);
    std::free(e.buffer);
    return out;
}

std::optional<Image> decodeImage(std::span<const uint8_t> data, std::string* error) {
    // Within the pixel budget a picture fits in memory; if even that cannot be had, it is one
    // more picture that cannot be shown.
    try {
        if (isJpeg(data)) return decodeJpeg(data, error);
        return decodePng(data, error);
    } catch (const std::bad_alloc&) {
        return fail(error, "over budget: out of memory");
    }
}

}  // namespace engine

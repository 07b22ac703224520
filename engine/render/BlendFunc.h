#pragma once
// A node's blend function: the OpenGL ES source and destination factors its pixels are combined
// with what is already in the target. Every texture and colour in the engine is premultiplied by
// its alpha, so the normal "over" blend is (ONE, ONE_MINUS_SRC_ALPHA).
//
// The factor values are the OpenGL ES enums, so a value read from a data file (a particle
// definition gives them as numbers) can be used as it is; the renderer replaces a value that is
// not a blend factor with the normal blend rather than handing it to the driver.
#include <cstdint>

namespace engine {

namespace blend {
constexpr uint32_t ZERO = 0;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_COLOR = 0x0300;
constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t DST_ALPHA = 0x0304;
constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
constexpr uint32_t DST_COLOR = 0x0306;
constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
constexpr uint32_t SRC_ALPHA_SATURATE = 0x0308;

constexpr bool isFactor(uint32_t f) {
    return f == ZERO || f == ONE || (f >= SRC_COLOR && f <= SRC_ALPHA_SATURATE);
}
}  // namespace blend

struct BlendFunc {
    uint32_t src = blend::ONE;
    uint32_t dst = blend::ONE_MINUS_SRC_ALPHA;

    constexpr bool operator==(const BlendFunc&) const = default;
    // SRC_ALPHA_SATURATE is a source factor only.
    constexpr bool isValid() const {
        return blend::isFactor(src) && blend::isFactor(dst) && dst != blend::SRC_ALPHA_SATURATE;
    }

    // Premultiplied "over": the default of every node.
    static const BlendFunc ALPHA_PREMULTIPLIED;
    // Additive for premultiplied pixels: source and destination are summed. (SRC_ALPHA, ONE) is
    // the additive blend of straight-alpha pixels; on the engine's premultiplied textures it
    // would apply the alpha twice, so it is not the additive constant here.
    static const BlendFunc ADDITIVE;
    // Removes what is under the node's shape: the destination keeps (1 - source alpha) of
    // itself, whatever the node's colour.
    static const BlendFunc ERASE;
    // Copies the source over the destination.
    static const BlendFunc DISABLE;
};

inline constexpr BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{blend::ONE, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::ADDITIVE{blend::ONE, blend::ONE};
inline constexpr BlendFunc BlendFunc::ERASE{blend::ZERO, blend::ONE_MINUS_SRC_ALPHA};
inline constexpr BlendFunc BlendFunc::DISABLE{blend::ONE, blend::ZERO};

}  // namespace engine

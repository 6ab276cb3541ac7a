#pragma once

#include "engine/render/Shader.h"

#include <string_view>

namespace engine {

// The blur that full-screen blur effects name; every world's ShaderLibrary
// holds it. Each pass reads "_Param".x as its tap spacing in source pixels:
// pass 0 downsamples (the mean of four taps at +-x on both axes), pass 1 blurs
// vertically and pass 2 horizontally (three taps x apart, weighed 1 2 1).
// Taps are read by the source's filter mode; the edge pixels repeat.
inline constexpr std::string_view kFastBlurShader = "Hidden/FastBlur";

Shader FastBlurShader();

}  // namespace engine

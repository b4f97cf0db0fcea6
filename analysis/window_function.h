#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace velmora {

// The windows a spectrum is taken with, periodic as scipy.signal.get_window gives them
// for spectra ('boxcar', 'hann', 'flattop'). Figures for long segments:
//
//   window        scalloping loss     noise bandwidth   highest side lobe
//                 (tone half a bin    (bins)
//                 off, amplitude)
//   rectangular   -3.92 dB (0.637)    1.00              -13 dB
//   hann          -1.42 dB (0.849)    1.50              -31 dB
//   flattop       -0.01 dB (0.999)    3.77              -93 dB
//
// The amplitude spectrum of a sine reads its amplitude at the peak bin, less at most the
// scalloping loss; FindPeaks (peaks.h) takes the loss back out.
enum class WindowFunction { Rectangular, Hann, FlatTop };

// The n coefficients w(0) .. w(n - 1).
[[nodiscard]] std::vector<double> WindowCoefficients(WindowFunction window, size_t n);

// |W(offset)| / W(0): the window's response, over n points, to a tone `offset` bins
// away from a bin (offset 0.5 gives the scalloping loss).
[[nodiscard]] double WindowResponse(WindowFunction window, size_t n, double offsetBins);

// "rectangular", "hann", "flattop".
const char* WindowFunctionName(WindowFunction window);
// The window of a name: those above, and scipy's "boxcar"; nullopt for any other.
[[nodiscard]] std::optional<WindowFunction> ParseWindowFunction(std::string_view name);

}  // namespace velmora

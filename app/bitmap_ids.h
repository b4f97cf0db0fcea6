#pragma once

namespace velmora {

// The window's pictures by resource number: the background and the view switch, each in
// a Chinese and an English version, and the switch's two hover marks.
enum BitmapId : int {
    kBmpBackgroundChinese = 190,
    kBmpBackgroundEnglish = 192,
    kBmpSpectrumChinese = 194,  // the view switch with the frequency tab chosen
    kBmpSpectrumEnglish = 195,
    kBmpHoverLeft = 196,    // grey over the left tab, white elsewhere
    kBmpTimeChinese = 197,  // the view switch with the time tab chosen
    kBmpTimeEnglish = 198,
    kBmpHoverRight = 199,    // grey over the right tab; also the switch's focus mark
    kBmpNoTabChinese = 200,  // the view switch with neither tab chosen (the trend view)
    kBmpNoTabEnglish = 201,
};

}  // namespace velmora

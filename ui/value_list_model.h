#pragma once

#include <array>
#include <string>
#include <vector>

#include "protocol/measurements.h"

namespace velmora {

// What the value list shows: five labelled rows (acceleration, then velocity, amplitude
// and peak for "VT5300"/"VT5400" or maximum, minimum and peak-to-peak of the drawn curve
// for the other two, then frequency) by three axis columns.
class ValueListModel {
  public:
    static constexpr int kRows = 5;
    using Labels = std::array<std::string, kRows>;

    ValueListModel();

    // The labels for a language (0 Chinese, any other English) and a model.
    const Labels& RowLabels(int languageIndex, int modelIndex) const;

    // A unit click rewrites the labels of both languages; the first click also turns
    // "Acc" into "Value" for good, even when the unit stays g.
    void ApplyUnit(bool unitIsG);

    // The 15 cell texts, column X rows 0-4, then Y, then Z.
    using Cells = std::array<std::string, 3 * kRows>;
    static Cells CellTexts(const Measurements& measurements, int modelIndex);

    static std::string LeftAxisTitle(bool unitIsG);

    // Every label the list can show in a language: both unit tables of both model groups.
    static std::vector<std::string> EveryLabel(int languageIndex);
    // Value texts as wide as the widest a cell shows: a negative acceleration near the
    // sensor's range, a frequency with six digits.
    static constexpr std::array<const char*, 3> kWidestValueTexts = {"-15.999512", "123456.000",
                                                                     "-0.250000"};

  private:
    std::array<Labels, 2> statRowLabels_;    // "VT5100"/"VT5200": Chinese, English
    std::array<Labels, 2> motionRowLabels_;  // "VT5300"/"VT5400"
};

}  // namespace velmora

#pragma once

#include <string>

#include "record/recording_analysis.h"

namespace velmora {

// Writes rows of a recording as the recorder writes them: the header line of the unit
// of the first row, a header line again where the unit changes, each row's 21 values with
// the recorder's precision, its output rate field and time stamp, CR LF line ends. A
// traffic log has no time stamps: its rows are stamped from 1970-1-1 0:0:0'0 on with
// their place on the time axis. False with the reason in `error` when the file cannot be
// written whole.
[[nodiscard]] bool ExportStretchCsv(const Recording& recording, RowRange rows,
                                    const std::string& path, std::string& error);

// The statistics of a stretch as CSV, a line per axis: "axis,rms,peak,peak_to_peak,
// crest_factor,kurtosis,mean,velocity_rms_mm_s,zone,unit"; a figure that is not known is
// an empty field.
[[nodiscard]] std::string StatisticsCsv(const StretchFigures& figures);

// The peaks of a stretch as CSV, the axes in turn, highest first:
// "axis,frequency_hz,amplitude,unit".
[[nodiscard]] std::string PeaksCsv(const StretchFigures& figures);

// Writes `text` to `path`; false with the reason in `error`.
[[nodiscard]] bool WriteTextFile(const std::string& path, const std::string& text,
                                 std::string& error);

// "g" or "m/s2".
const char* AccelerationUnitName(bool unitIsG);

}  // namespace velmora

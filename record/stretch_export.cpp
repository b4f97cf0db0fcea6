/*
 * Turns rows of a recording, and the figures of a stretch, into CSV text and files. The row export
 * builds each line from the formatted measurement, the output rate and a stamp, and gathers lines
 * in one block that is written whenever it is full and once more at the end. The statistics and
 * peak tables are returned as strings, which WriteTextFile can store. Both file writers share
 * Write for their error text and close the file explicitly, because a failed close counts as a
 * failed write.
 */
#include "stretch_export.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "protocol/value_texts.h"
#include "record/csv_row.h"

namespace velmora {
namespace {

constexpr const char* kAxisNames[3] = {"X", "Y", "Z"};
// Rows are gathered into a block of about this size before each write.
constexpr std::size_t kWriteBlock = std::size_t{1} << 20;

// Closes the file on early returns; the success paths release the pointer first and check fclose
// themselves.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// NaN and infinity become empty text, which leaves an empty CSV field.
std::string Figure(double value) {
    if (!std::isfinite(value)) {
        return {};
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Days since 1970-01-01 to a civil date (the inverse of DaysFromCivil).
void CivilFromDays(std::int64_t days, int& year, unsigned& month, unsigned& day) {
    // Day 0 moves to 0000-03-01, so that a leap day comes last in its year. For 1970-01-01, 719468
    // gives era 4, day 135080 of the era, year 369 of it and day 306 of that year; month index 10
    // then becomes January, which belongs to the next civil year: 369 + 1600 + 1 = 1970.
    days += 719468;
    // Division truncates toward zero, so negative days are lowered by 146096 first to round down
    // to the right era.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// The stamp as the recorder writes it, from milliseconds of the clock it was written by.
void AppendStamp(std::string& out, std::int64_t stampMs) {
    // Rounds down for stamps before 1970 as well: -1 ms gives day -1 and 86399999 ms within it,
    // 1969-12-31 23:59:59'999, so inDay is never negative.
    const std::int64_t days = (stampMs >= 0 ? stampMs : stampMs - 86399999) / 86400000;
    const std::int64_t inDay = stampMs - days * 86400000;
    int year = 1970;
    unsigned month = 1;
    unsigned day = 1;
    CivilFromDays(days, year, month, day);
    char text[64];
    // Fields are not padded with zeros, and the trailing space is part of the stamp.
    const int length =
        std::snprintf(text, sizeof text, "%d-%u-%u %d:%d:%d'%d ", year, month, day,
                      static_cast<int>(inDay / 3600000), static_cast<int>(inDay / 60000 % 60),
                      static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
    out.append(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

void AppendRateText(std::string& out, float rate) {
    // Whole rates are written as integers, 200 rather than a figure with an exponent or fraction;
    // the 1e9 bound keeps the cast within a 32-bit long. Other rates go through Figure, so one
    // that is not finite leaves the field empty.
    if (std::isfinite(rate) && rate == std::floor(rate) && std::fabs(rate) < 1e9f) {
        out += std::to_string(static_cast<long>(rate));
    } else {
        out += Figure(rate);
    }
}

// The row's 21 values as the recorder formats a measurement.
ValueTexts RowTexts(const Recording& recording, std::size_t row) {
    MeasurementRecord record;
    for (int axis = 0; axis < 3; ++axis) {
        // The three axes of a quantity are neighbouring columns, so the X column plus the axis
        // index finds each one; seven quantities times three axes give the 21 values.
        record.acc[axis] = recording.values[kAccX + axis][row];
        record.fre[axis] = recording.values[kFreX + axis][row];
        record.vel[axis] = recording.values[kVelX + axis][row];
        record.disp[axis] = recording.values[kDispX + axis][row];
        record.dc[axis] = recording.values[kDcX + axis][row];
        record.ac[axis] = recording.values[kAcX + axis][row];
        record.vp[axis] = recording.values[kVpX + axis][row];
    }
    ValueTexts texts;
    texts.Format(record, FreSource::Device);
    return texts;
}

bool Write(std::FILE* file, const std::string& block, const std::string& path, std::string& error) {
    // Cleared so that an errno left by an earlier call is not reported; if fwrite sets none, EIO
    // stands in.
    errno = 0;
    if (std::fwrite(block.data(), 1, block.size(), file) != block.size()) {
        error = "cannot write '" + path + "': " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

}  // namespace

const char* AccelerationUnitName(bool unitIsG) {
    return unitIsG ? "g" : "m/s2";
}

bool ExportStretchCsv(const Recording& recording, RowRange rows, const std::string& path,
                      std::string& error) {
    // Binary mode keeps the CR LF written below from being translated on Windows.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    // Stamps are used only when there is one for each row; otherwise the time axis supplies them.
    const bool stamped = recording.stampMs.size() == recording.Rows();
    std::string block;
    bool unitIsG = recording.UnitIsGAt(rows.begin);
    block += HeaderLine(unitIsG);
    // The second bound cuts off a range that reaches past the last row.
    for (std::size_t row = rows.begin; row < rows.end && row < recording.Rows(); ++row) {
        if (recording.UnitIsGAt(row) != unitIsG) {
            // With only two units, a difference means the other one, so flipping is enough.
            unitIsG = !unitIsG;
            block += HeaderLine(unitIsG);
        }
        RowTexts(recording, row).AppendJoined(block);
        block += ',';
        AppendRateText(block, recording.outputRateHz[row]);
        block += ',';
        // Seconds are rounded to milliseconds: 2.5 s becomes 2500 and is written as 1970-1-1
        // 0:0:2'500.
        AppendStamp(block, stamped ? recording.stampMs[row]
                                   : std::llround(recording.seconds[row] * 1000.0));
        block += "\r\n";
        // Tested only after a complete row, so a block may pass the limit by part of a row but
        // never splits one.
        if (block.size() >= kWriteBlock) {
            if (!Write(file.get(), block, path, error)) {
                return false;
            }
            block.clear();
        }
    }
    // Writes what remains below the block size, including the header line alone when the range has
    // no rows.
    if (!Write(file.get(), block, path, error)) {
        return false;
    }
    errno = 0;
    // fclose flushes the buffered bytes, so a full disk may show only here. The deleter would drop
    // that result, and release keeps it from closing the file a second time.
    if (std::fclose(file.release()) != 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

std::string StatisticsCsv(const StretchFigures& figures) {
    std::string csv =
        "axis,rms,peak,peak_to_peak,crest_factor,kurtosis,mean,velocity_rms_mm_s,zone,unit\n";
    for (int axis = 0; axis < 3; ++axis) {
        const AxisFigures& a = figures.axes[axis];
        const TimeStatistics& s = a.statistics;
        // A missing velocity or zone leaves its field empty, so the column count stays the same;
        // the unit column is that of the acceleration figures, as velocity has its unit in the
        // header.
        csv += std::string(kAxisNames[axis]) + "," + Figure(s.rms) + "," + Figure(s.peak) + "," +
               Figure(s.peakToPeak) + "," + Figure(s.crestFactor) + "," + Figure(s.kurtosis) + "," +
               Figure(s.mean) + "," +
               (a.velocityRmsMmPerS ? Figure(*a.velocityRmsMmPerS) : std::string()) + "," +
               (a.zone ? std::string(1, ZoneLetter(*a.zone)) : std::string()) + "," +
               AccelerationUnitName(figures.unitIsG) + "\n";
    }
    return csv;
}

std::string PeaksCsv(const StretchFigures& figures) {
    std::string csv = "axis,frequency_hz,amplitude,unit\n";
    for (int axis = 0; axis < 3; ++axis) {
        // The order within an axis is that of the peaks vector; an axis without peaks adds no
        // line.
        for (const SpectralPeak& peak : figures.axes[axis].peaks) {
            csv += std::string(kAxisNames[axis]) + "," + Figure(peak.frequency) + "," +
                   Figure(peak.amplitude) + "," + AccelerationUnitName(figures.unitIsG) + "\n";
        }
    }
    return csv;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    if (!Write(file.get(), text, path, error)) {
        return false;
    }
    errno = 0;
    if (std::fclose(file.release()) != 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

}  // namespace velmora

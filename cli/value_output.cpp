/*
 * Turns the value texts of one measurement into the output the user chose. The column names come
 * from the recording file's header and are matched to the texts by position, so name i always
 * describes text i. The table picks groups of three columns by model, while CSV and JSON give all
 * the columns.
 */
#include "value_output.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "json_output.h"
#include "protocol/sensor_types.h"
#include "record/csv_row.h"

namespace velmora {
namespace {

// The 21 value column names of the recording file's header, in the unit chosen.
std::vector<std::string> ValueColumns(bool unitIsG) {
    // The header must hold at least kCount names; whatever follows them is ignored. If the last
    // name has no comma behind it, `comma` is npos and substr stops at the end of the header.
    const std::string_view header = unitIsG ? kHeaderG : kHeaderMs2;
    std::vector<std::string> names;
    size_t start = 0;
    while (names.size() < ValueTexts::kCount) {
        const size_t comma = header.find(',', start);
        names.emplace_back(header.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

// "xAcc(g)" gives "Acc(g)"; "xAcc(g)" gives "xAcc" as a JSON key.
std::string Quantity(const std::string& column) {
    return column.substr(1);
}
std::string JsonKey(const std::string& column) {
    // A name without a bracket is kept whole, because find then returns npos.
    return column.substr(0, column.find('('));
}

// A value text as a JSON number; texts that are no number (never expected) become null.
JsonObject JsonNumber(std::string_view text) {
    const std::string value(text);
    char* end = nullptr;
    const double number = std::strtod(value.c_str(), &end);
    // strtod alone would also accept "nan", "inf" and "1e5". The character check turns those into
    // null, as does a text that strtod reads only in part, such as "1.2x".
    const bool whole = !value.empty() && end == value.c_str() + value.size() &&
                       value.find_first_not_of("+-.0123456789") == std::string::npos;
    return whole ? JsonObject(number) : JsonObject(nullptr);
}

std::string Table(const ValueTexts& texts, const ReadingInfo& info) {
    const std::vector<std::string> columns = ValueColumns(info.unitIsG);
    // Groups of three columns: acc, fre, vel, disp, dc, ac, vp. DC is always 0 and not
    // shown; the models without motion values report acceleration only.
    std::vector<size_t> groups = {0, 1};
    if (IsMotionModel(info.modelIndex)) {
        groups = {0, 1, 2, 3, 5, 6};
    }
    std::vector<std::vector<std::string>> rows = {{"", "X", "Y", "Z"}};
    for (const size_t group : groups) {
        rows.push_back({Quantity(columns[group * 3]), std::string(texts[group * 3]),
                        std::string(texts[group * 3 + 1]), std::string(texts[group * 3 + 2])});
    }
    // Widths are measured over all rows, headings included, before anything is written, so the
    // padding lengths below cannot become negative.
    std::vector<size_t> widths(4, 0);
    for (const auto& row : rows) {
        for (size_t i = 0; i < 4; ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    std::string table;
    for (const auto& row : rows) {
        table += row[0] + std::string(widths[0] - row[0].size(), ' ');
        for (size_t i = 1; i < 4; ++i) {
            // Values are aligned to the right: in a column 6 wide, "1.25" gets two spaces of
            // padding after the two that separate columns.
            table += "  " + std::string(widths[i] - row[i].size(), ' ') + row[i];
        }
        table += '\n';
    }
    return table;
}

}  // namespace

std::string FormatValues(const ValueTexts& texts, const ReadingInfo& info, ValueFormat format) {
    const std::vector<std::string> columns = ValueColumns(info.unitIsG);
    switch (format) {
        case ValueFormat::Table:
            return Table(texts, info);
        case ValueFormat::Csv: {
            std::string csv;
            for (size_t i = 0; i < columns.size(); ++i) {
                csv += (i > 0 ? "," : "") + columns[i];
            }
            csv += '\n';
            texts.AppendJoined(csv);
            return csv + '\n';
        }
        case ValueFormat::Json: {
            JsonObject values = JsonObject::object();
            for (size_t i = 0; i < columns.size(); ++i) {
                values[JsonKey(columns[i])] = JsonNumber(texts[i]);
            }
            const JsonObject reading = {{"port", info.port},
                                        {"protocol", info.protocol},
                                        {"model", info.model},
                                        {"address", info.address},
                                        {"unit", info.unitIsG ? "g" : "m/s2"},
                                        {"values", values}};
            return JsonText(reading) + '\n';
        }
    }
    // Reached only with a value outside the enumeration; the three formats return above.
    return {};
}

}  // namespace velmora

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Vibration severity from the RMS velocity in 10-1000 Hz, in mm/s: zone A (new machines),
// B (unlimited long-term operation), C (limited operation), D (damage). A value above a
// boundary is in the zone above it.
enum class Zone { A, B, C, D };

struct SeverityProfile {
    std::string name;       // the machine name scripts use, e.g. "iso20816-3-group2-rigid"
    double boundaryAB = 0;  // mm/s RMS
    double boundaryBC = 0;
    double boundaryCD = 0;
};

// The table, in the order a list shows it:
//   iso20816-3-group1-rigid      2.3   4.5   7.1
//   iso20816-3-group1-flexible   3.5   7.1  11.0
//   iso20816-3-group2-rigid      1.4   2.8   4.5   (the default)
//   iso20816-3-group2-flexible   2.3   4.5   7.1
//   iso10816-1-class1            0.71  1.8   4.5
//   iso10816-1-class2            1.12  2.8   7.1
//   iso10816-1-class3            1.8   4.5  11.2
//   iso10816-1-class4            2.8   7.1  18.0
const std::vector<SeverityProfile>& SeverityProfiles();
const SeverityProfile& DefaultSeverityProfile();

// The name of a profile given by the user's three boundaries.
inline constexpr std::string_view kCustomProfileName = "custom";

// The table's profile of a machine name; nullopt for any other name, "custom" included
// (it needs its boundaries: CustomSeverityProfile).
[[nodiscard]] std::optional<SeverityProfile> FindSeverityProfile(std::string_view name);

// A "custom" profile; nullopt unless the boundaries are finite, positive and increasing,
// with the reason in *error when given.
[[nodiscard]] std::optional<SeverityProfile> CustomSeverityProfile(double boundaryAB,
                                                                   double boundaryBC,
                                                                   double boundaryCD,
                                                                   std::string* error = nullptr);

// The zone of a velocity RMS in mm/s (a value that is not a number gives A: callers
// show no zone where there is no value).
[[nodiscard]] Zone ZoneOf(const SeverityProfile& profile, double velocityRms);
char ZoneLetter(Zone zone);

}  // namespace velmora

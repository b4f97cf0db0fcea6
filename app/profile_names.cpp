/*
 * Turns a severity profile or a zone into the text shown to people. A profile is looked up in
 * kNames by its machine name, and one that is not found there is described by its three boundaries
 * instead. The texts are marked for translation where they stand and translated on every call, so
 * the result follows the translators installed at that moment.
 */
#include "profile_names.h"

#include <QCoreApplication>

#include "app/string_table.h"

namespace velmora {
namespace {

struct ProfileName {
    const char* machineName;
    const char* text;
};

constexpr ProfileName kNames[] = {
    {"iso20816-3-group1-rigid", QT_TRANSLATE_NOOP("Velmora", "ISO 20816-3 group 1, rigid")},
    {"iso20816-3-group1-flexible", QT_TRANSLATE_NOOP("Velmora", "ISO 20816-3 group 1, flexible")},
    {"iso20816-3-group2-rigid", QT_TRANSLATE_NOOP("Velmora", "ISO 20816-3 group 2, rigid")},
    {"iso20816-3-group2-flexible", QT_TRANSLATE_NOOP("Velmora", "ISO 20816-3 group 2, flexible")},
    {"iso10816-1-class1", QT_TRANSLATE_NOOP("Velmora", "ISO 10816-1 class I")},
    {"iso10816-1-class2", QT_TRANSLATE_NOOP("Velmora", "ISO 10816-1 class II")},
    {"iso10816-1-class3", QT_TRANSLATE_NOOP("Velmora", "ISO 10816-1 class III")},
    {"iso10816-1-class4", QT_TRANSLATE_NOOP("Velmora", "ISO 10816-1 class IV")},
};

QString Tr(const char* text) {
    return QCoreApplication::translate(kTextContext, text);
}

}  // namespace

// The match is exact, case included, and the boundaries play no part in it.
QString ProfileDisplayName(const SeverityProfile& profile) {
    for (const ProfileName& name : kNames) {
        if (profile.name == name.machineName) {
            return Tr(name.text);
        }
    }
    // Four significant digits without trailing zeros: boundaries 1.4, 2.8 and 11.236 give "Custom
    // 1.4 / 2.8 / 11.24".
    return Tr(QT_TRANSLATE_NOOP("Velmora", "Custom %1 / %2 / %3"))
        .arg(profile.boundaryAB, 0, 'g', 4)
        .arg(profile.boundaryBC, 0, 'g', 4)
        .arg(profile.boundaryCD, 0, 'g', 4);
}

QString ZoneMeaning(Zone zone) {
    switch (zone) {
        case Zone::A:
            return Tr(QT_TRANSLATE_NOOP("Velmora", "A (new machine)"));
        case Zone::B:
            return Tr(QT_TRANSLATE_NOOP("Velmora", "B (unlimited operation)"));
        case Zone::C:
            return Tr(QT_TRANSLATE_NOOP("Velmora", "C (limited operation)"));
        case Zone::D:
            return Tr(QT_TRANSLATE_NOOP("Velmora", "D (damage)"));
    }
    // Reached for a value that is none of the four cases; the result is a null string.
    return {};
}

}  // namespace velmora

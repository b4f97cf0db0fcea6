/*
 * Holds texts in one constant table of ids and source texts and looks them up by id. The source
 * text is itself the key under which a translation is found, so LoadString() first finds the entry
 * and then asks Qt for its translation in the context kTextContext. StringIds() hands out the same
 * ids as a plain array, built from the table at its first call, so a new entry in kStrings reaches
 * both functions without further changes.
 */
#include "string_table.h"

#include <QCoreApplication>
#include <iterator>

namespace velmora {
namespace {

// Changing the wording of source also changes the key its translation is found by, so the
// translation file has to follow.
struct StringEntry {
    int id;
    const char* source;
};

// English source texts; the Chinese ones come from the translation file.
constexpr StringEntry kStrings[] = {
    {kStrAbout, QT_TRANSLATE_NOOP("Velmora", "关于 Pellorin(&A)...")},
    {kStrOpenFailed, QT_TRANSLATE_NOOP("Velmora", "Serial port open failed")},
    {kStrOpen, QT_TRANSLATE_NOOP("Velmora", "Open")},
    {kStrClose, QT_TRANSLATE_NOOP("Velmora", "Close")},
    {kStrStart, QT_TRANSLATE_NOOP("Velmora", "Start")},
    {kStrStop, QT_TRANSLATE_NOOP("Velmora", "Stop")},
    {kStrTipSerial,
     QT_TRANSLATE_NOOP("Velmora",
                       "First, please select the corresponding serial port configuration "
                       "parameters, and then click the OPEN button to connect data.")},
    {kStrTipDevice,
     QT_TRANSLATE_NOOP("Velmora", "Select equipment addr, output mode and protocol used.")},
    {kStrTipSystem,
     QT_TRANSLATE_NOOP("Velmora",
                       "Make changes to the device configuration, click the SAVE button after "
                       "setting, and then power off and power cycle. please remember the "
                       "configuration parameters after you changed!")},
    {kStrTipSave,
     QT_TRANSLATE_NOOP("Velmora",
                       "Save the data selection and select the corresponding save directory.")},
    {kStrTipChart, QT_TRANSLATE_NOOP("Velmora", "Data display area, can switch different pages")},
    {kStrTipValues, QT_TRANSLATE_NOOP("Velmora", "Device real-time data")},
    {kStrTipTraffic, QT_TRANSLATE_NOOP("Velmora", "Serial data printing")},
    {kStrAnswerOutput, QT_TRANSLATE_NOOP("Velmora", "Answer-output")},
    {kStrAutoOutput, QT_TRANSLATE_NOOP("Velmora", "Auto-output")},
    {kStrGeneratePicture, QT_TRANSLATE_NOOP("Velmora", "Generate picture")},
    {kStrStartDrawing, QT_TRANSLATE_NOOP("Velmora", "Start drawing")},
    {kStrStopDrawing, QT_TRANSLATE_NOOP("Velmora", "Stop drawing")},
    {kStrShowMouse, QT_TRANSLATE_NOOP("Velmora", "Show mouse")},
    {kStrEnableCrossHair, QT_TRANSLATE_NOOP("Velmora", "Enable cross-hair cursor")},
    {kStrEnableXRuler, QT_TRANSLATE_NOOP("Velmora", "Enable X-axis ruler")},
    {kStrEnableYRuler, QT_TRANSLATE_NOOP("Velmora", "Enable Y-axis ruler")},
    {kStrEnableAbscissa, QT_TRANSLATE_NOOP("Velmora", "Enable abscissa axis")},
    {kStrEnableOrdinates, QT_TRANSLATE_NOOP("Velmora", "Enable ordinates axis")},
    {kStrHideX, QT_TRANSLATE_NOOP("Velmora", "Hide X data")},
    {kStrHideY, QT_TRANSLATE_NOOP("Velmora", "Hide Y data")},
    {kStrDisableCrossHair, QT_TRANSLATE_NOOP("Velmora", "Disable cross-hair cursor")},
    {kStrDisableXRuler, QT_TRANSLATE_NOOP("Velmora", "Disable X-axis ruler")},
    {kStrDisableYRuler, QT_TRANSLATE_NOOP("Velmora", "Disable Y-axis ruler")},
    {kStrDisableAbscissa, QT_TRANSLATE_NOOP("Velmora", "Disable abscissa axis")},
    {kStrDisableOrdinates, QT_TRANSLATE_NOOP("Velmora", "Disable ordinates axis")},
    {kStrShowX, QT_TRANSLATE_NOOP("Velmora", "Show X data")},
    {kStrShowY, QT_TRANSLATE_NOOP("Velmora", "Show Y data")},
    {kStrOperationSuccessful, QT_TRANSLATE_NOOP("Velmora", "Operation successful !")},
    {kStrShowZ, QT_TRANSLATE_NOOP("Velmora", "Show Z data")},
    {kStrHideZ, QT_TRANSLATE_NOOP("Velmora", "Hide Z data")},
    {kStrTipCondition,
     QT_TRANSLATE_NOOP("Velmora",
                       "The machine's condition every second: the velocity RMS of each axis "
                       "in mm/s and its zone in the chosen profile (A new, B unlimited "
                       "operation, C limited operation, D damage). The alarm button shows "
                       "the worst alarm and opens the event log and the settings.")},
};

// Taken from the table itself, so the array of ids below grows with it.
constexpr int kIdCount = static_cast<int>(std::size(kStrings));

// The array is static because its address is returned; an automatic one would be gone by then. The
// ids keep the order of the table, and an index is no id: kStrGeneratePicture is 119 but stands at
// index 15.
int* BuildIds() {
    static int ids[kIdCount];
    for (int i = 0; i < kIdCount; ++i) {
        ids[i] = kStrings[i].id;
    }
    return ids;
}

}  // namespace

// The ids have gaps (115 is followed by 119, and 119 by 121), so the table is searched from the
// start instead of being indexed. Were an id entered twice, the first entry would win.
QString LoadString(int id) {
    for (const StringEntry& entry : kStrings) {
        if (entry.id == id) {
            // translate() gives the source text back when no installed translator knows it, so a
            // known id still gets its text.
            return QCoreApplication::translate(kTextContext, entry.source);
        }
    }
    // Id 116, for example, lies in a gap and ends here.
    return {};
}

// The array is not the caller's to free, and it stays valid until the program ends.
const int* StringIds(int& count) {
    // Initialised once, at the first call; a thread that arrives meanwhile waits until the array
    // is filled.
    static const int* ids = BuildIds();
    count = kIdCount;
    return ids;
}

}  // namespace velmora

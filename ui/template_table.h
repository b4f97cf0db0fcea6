#pragma once

namespace velmora {

// The kinds of control the window's template holds.
enum class ControlKind {
    Chart,        // the waveform chart
    Label,        // static text, left-aligned
    LabelRight,   // static text, right-aligned
    LabelCentre,  // static text, centred
    HelpMark,     // a label that shows a help tip
    DropList,     // drop-down list
    PortList,     // the drop-down list of serial ports
    EditCombo,    // editable drop-down
    PushButton,
    ViewSwitch,   // the owner-drawn time/frequency switch
    ListView,     // the value list
    ToolbarHost,  // the host of the chart tool bar
    Slider,
    Radio,       // a radio button; `groupStart` begins a new group
    Edit,        // single-line edit
    MultiEdit,   // the traffic box
    Tab,         // a tab beside the view switch (checkable)
    ZoneCell,    // one axis's velocity and zone
    AlarmState,  // the alarm indicator
};

// Geometry in dialog units: x, y, width, height.
struct DluRect {
    int x, y, w, h;
};

// One control of dialog template 100. Texts are English source texts; the Chinese ones
// come from the translation. `zh` is the Chinese version's geometry where it differs
// (w == 0: same as English).
struct TemplateControl {
    int id;
    ControlKind kind;
    DluRect en;
    DluRect zh;
    const char* text;
    bool hidden;
    bool groupStart;
};

const TemplateControl* TemplateControls(int& count);

// The control's geometry in a language (0 Chinese, any other English).
inline const DluRect& GeometryOf(const TemplateControl& control, int languageIndex) {
    return languageIndex == 0 && control.zh.w != 0 ? control.zh : control.en;
}

// The template's size in dialog units; the caption is the product's name and version.
inline constexpr int kTemplateWidth = 678;
inline constexpr int kTemplateHeight = 330;
inline constexpr const char* kProductName = "Velmora";

}  // namespace velmora

// The skin: the window's style sheet selects the four named skin objects; a missing or
// broken skin file leaves the window unskinned and working.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/control_ids.h"
#include "app/velmora_app.h"
#include "app_fixture.h"

namespace velmora::test {
namespace {

// Checks a skin by its effect on live controls, reading back their fonts, palettes and the
// skinObject property. One test opens the window under the skin in the config folder and sets
// styled controls against plain ones; the other replaces that file with bad content, case by case,
// and expects the load to be refused. Both share the application's one style sheet, which outlives
// any window, so it is cleared after each test and again after each bad case.
class SkinTest : public AppTest {
  protected:
    void TearDown() override {
        AppTest::TearDown();
        qApp->setStyleSheet(QString());
    }
    QString SkinPath() const { return Root() + "/config/skin.qss"; }
    // A failed ASSERT returns from this helper only; the calling test carries on.
    void WriteSkin(const QByteArray& bytes) {
        QFile file(SkinPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
};

TEST_F(SkinTest, NamedSkinObjectsSelectable) {
    const SkinScope skin(Root() + "/config");
    ASSERT_TRUE(skin.ok());
    CVelmoraDlg& dlg = OpenWindow();
    const struct {
        int id;
        const char* object;
    } named[] = {{kCtlSave, "Button_Save"},   {kCtlTrafficBox, "Edit_Rec"},
                 {kCtlAddress, "Combo_Edit"}, {kCtlNewAddress, "Combo_Edit"},
                 {kCtlChinese, "Radio_Get"},  {kCtlEnglish, "Radio_Get"}};
    for (const auto& n : named) {
        EXPECT_EQ(dlg.Control(n.id)->property("skinObject").toString(), n.object) << n.id;
    }
    // Each name is reached by its rule, and only the named control.
    EXPECT_TRUE(dlg.Control(kCtlSave)->font().bold());
    // Also a push button, so a rule matching by type instead of by name would show here.
    EXPECT_FALSE(dlg.Control(kCtlOpen)->font().bold());
    // QFontInfo gives the face really used, not the one requested, so this font must be installed.
    EXPECT_EQ(QFontInfo(dlg.Control(kCtlTrafficBox)->font()).family(), "Liberation Mono");
    const QColor deepBlue(0x16, 0x32, 0x4F);
    // Only for editable lists: lineEdit() is null on others.
    auto editText = [&](int id) {
        return qobject_cast<QComboBox*>(dlg.Control(id))
            ->lineEdit()
            ->palette()
            .color(QPalette::Text);
    };
    EXPECT_EQ(editText(kCtlAddress), deepBlue);
    EXPECT_EQ(editText(kCtlNewAddress), deepBlue);
    EXPECT_NE(editText(kCtlModel), deepBlue);
    EXPECT_EQ(dlg.Control(kCtlEnglish)->palette().color(QPalette::WindowText), deepBlue);
    EXPECT_NE(dlg.Control(kCtlUnitG)->palette().color(QPalette::WindowText), deepBlue);
}

// Missing, unparsable, binary or oversized: no skin, and the window works.
TEST_F(SkinTest, MissingOrBrokenSkinLeavesTheWindowUnskinned) {
    const struct {
        const char* name;
        // Empty means no file is written. The binary case passes its length, 16, because a plain C
        // string would end at the first NUL, after 8 bytes.
        QByteArray bytes;
    } cases[] = {
        {"missing", {}},
        {"unparsable", "QPushButton[skinObject=\"Button_Save\"] { font-weight: bold; \n}}{{"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"oversized", QByteArray(2 << 20, ' ')},
    };
    for (const auto& c : cases) {
        QFile::remove(SkinPath());
        if (!c.bytes.isEmpty()) {
            WriteSkin(c.bytes);
        }
        EXPECT_FALSE(LoadSkin(Root() + "/config")) << c.name;
        CVelmoraDlg& dlg = OpenWindow();
        // The unparsable case starts with a valid bold rule for this button, so a partly applied
        // sheet would be caught.
        EXPECT_FALSE(dlg.Control(kCtlSave)->font().bold()) << c.name;
        qobject_cast<QRadioButton*>(dlg.Control(kCtlUnitMs2))->click();
        EXPECT_FALSE(dlg.unitIsG()) << c.name;
        EXPECT_TRUE(dlg.isVisible());
        CloseWindow();
        qApp->setStyleSheet(QString());
    }
}

}  // namespace
}  // namespace velmora::test

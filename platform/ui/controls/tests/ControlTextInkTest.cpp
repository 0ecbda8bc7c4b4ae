// The text every control draws keeps its thin strokes: a file name with underscores shows them
// ("s_hex_x64.ddg", not "s hex x64.ddg").
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/controls/tests/ControlTestSupport.h"

namespace zv::ui::testing {
namespace {

class ControlTextInk : public ControlTest {
  public:
    // A control of the class at (20, 20) of the parent.
    Hwnd Control(const char* cls, const std::string& text, uint32_t style, int id, int w, int h) {
        return Make(cls, text, style, id, 20, 20, w, h);
    }

  protected:
    // The control's pixels on the screen, row by row.
    std::vector<uint32_t> Pixels(Hwnd h) {
        UpdateWindow(h);
        wm->Flush();
        Rect r;
        GetWindowRect(h, &r);
        std::vector<uint32_t> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(screen->PixelAt(x, y));
        return out;
    }
};

struct ControlCase {
    const char* what;
    std::function<Hwnd(ControlTextInk&, const std::string& text)> make;
};

// The rows (from the control's top) and the number of the pixels where two drawings differ.
struct Difference {
    std::set<int> rows;
    int pixels = 0;
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int width) {
    Difference d;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i]) continue;
        ++d.pixels;
        d.rows.insert(int(i) / width);
    }
    return d;
}

TEST_F(ControlTextInk, UnderscoresShowInEveryControl) {
    const ControlCase cases[] = {
        {"list box",
         [](ControlTextInk& t, const std::string& text) {
             const Hwnd h = t.Control(kListBoxClass, "", WS_BORDER | LBS_HASSTRINGS, 1, 200, 80);
             SendMessage(h, LB_ADDSTRING, 0, reinterpret_cast<LParam>(text.c_str()));
             return h;
         }},
        {"static",
         [](ControlTextInk& t, const std::string& text) {
             return t.Control(kStaticClass, text, SS_LEFT, 2, 200, 20);
         }},
        {"edit",
         [](ControlTextInk& t, const std::string& text) {
             return t.Control(kEditClass, text, WS_BORDER | ES_AUTOHSCROLL, 3, 200, 22);
         }},
        {"button",
         [](ControlTextInk& t, const std::string& text) {
             return t.Control(kButtonClass, text, BS_PUSHBUTTON, 4, 200, 24);
         }},
        {"list view",
         [](ControlTextInk& t, const std::string& text) {
             const Hwnd h = t.Control(kListViewClass, "", LVS_REPORT | WS_BORDER, 5, 240, 80);
             std::string heading = "name";
             LvColumn c;
             c.mask = LVCF_TEXT | LVCF_WIDTH;
             c.pszText = heading.data();
             c.cx = 200;
             SendMessage(h, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LParam>(&c));
             std::string row = text;
             LvItem it;
             it.mask = LVIF_TEXT;
             it.pszText = row.data();
             SendMessage(h, LVM_INSERTITEMA, 0, reinterpret_cast<LParam>(&it));
             return h;
         }},
        {"combo box",
         [](ControlTextInk& t, const std::string& text) {
             const Hwnd h =
                 t.Control(kComboBoxClass, "", CBS_DROPDOWNLIST | CBS_HASSTRINGS, 6, 200, 120);
             SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LParam>(text.c_str()));
             SendMessage(h, CB_SETCURSEL, 0, 0);
             return h;
         }},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The same control with blanks where the underscores stand: what differs is the bars.
        const Hwnd blanks = c.make(*this, "s hex x64.ddg");
        const std::vector<uint32_t> without = Pixels(blanks);
        DestroyWindow(blanks);
        const Hwnd bars = c.make(*this, "s_hex_x64.ddg");
        const std::vector<uint32_t> with = Pixels(bars);
        Rect r;
        GetWindowRect(bars, &r);
        DestroyWindow(bars);
        ASSERT_EQ(with.size(), without.size());
        const Difference d = Compare(with, without, r.Width());
        // Two bars each as wide as a character cell of the 12-pixel face.
        EXPECT_GE(d.pixels, 8);
        ASSERT_FALSE(d.rows.empty());
        EXPECT_LE(*d.rows.rbegin() - *d.rows.begin(), 1) << "the bars lie on one line";
    }
}

}  // namespace
}  // namespace zv::ui::testing

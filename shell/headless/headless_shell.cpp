/*
 * Runs the wizard's pages without a screen, so that a test can press, click and read as a user
 * would. Pages are added first; Start then activates the first one, which gives it a Window and
 * lets the loop run through Settle. A page changes the map of controls in its Window, and the test
 * reads the same map through Control. Button requests, posted functions and timer ticks go through
 * loop and look at liveness first, so they do nothing once the wizard has ended or the shell is
 * gone.
 */
#include "shell/headless/headless_shell.h"

#include "shell/dialog_units.h"

namespace hexlift {

namespace {

// A link control's text is markup: <a href="target">label</a>.
std::string LinkTarget(const std::string& markup) {
    const std::string key = "href=\"";
    // An href of "a.txt" gives a.txt; without the attribute or its closing quote the target is
    // empty.
    size_t start = markup.find(key);
    if (start == std::string::npos) return {};
    start += key.size();
    size_t end = markup.find('"', start);
    return end == std::string::npos ? std::string() : markup.substr(start, end - start);
}

// One shared control, hidden and disabled, stands for whatever has no window or no such id, so
// callers of Control need no null check.
const HeadlessControl& AbsentControl() {
    static const HeadlessControl absent = [] {
        HeadlessControl control{};
        control.visible = false;
        control.enabled = false;
        return control;
    }();
    return absent;
}

}  // namespace

// The controls of one page by id, filled from its template. An unknown id is not an error: setters
// ignore it and getters answer with an empty text, false or 0.
class HeadlessShell::Window final : public PageWindow {
  public:
    explicit Window(WizardPage& owner) : page(owner) {
        for (const ControlTemplate& layout : page.Template().controls) {
            HeadlessControl& control = controls[layout.id];
            control.layout = layout;
            control.text = layout.text;
        }
    }

    void SetText(int id, const std::string& text) override {
        if (auto* c = Find(id)) c->text = text;
    }
    std::string GetText(int id) override {
        auto* c = Find(id);
        return c ? c->text : std::string();
    }
    void SetFont(int id, const FontSpec& font) override {
        if (auto* c = Find(id)) c->font = font;
    }
    void Show(int id, bool visible) override {
        if (auto* c = Find(id)) c->visible = visible;
    }
    void Enable(int id, bool enabled) override {
        if (auto* c = Find(id)) c->enabled = enabled;
    }
    bool IsChecked(int id) override {
        auto* c = Find(id);
        return c && c->checked;
    }
    void SetRange(int id, int low, int high) override {
        if (auto* c = Find(id)) c->progress.SetRange(low, high);
    }
    void SetPos(int id, int pos) override {
        if (auto* c = Find(id)) c->progress.SetPos(pos);
    }
    int GetPos(int id) override {
        auto* c = Find(id);
        return c ? c->progress.pos : 0;
    }
    void SetStep(int id, int step) override {
        if (auto* c = Find(id)) c->progress.step = step;
    }
    void StepIt(int id) override {
        if (auto* c = Find(id)) c->progress.StepIt();
    }
    // The colour is asked whenever the control is read, which is when a screen would draw it.
    void Invalidate(int) override {}

    HeadlessControl* Find(int id) {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : &it->second;
    }

    WizardPage& page;
    std::map<int, HeadlessControl> controls;
};

HeadlessShell::HeadlessShell(UiLoop& uiLoop) : loop(uiLoop) {}

HeadlessShell::~HeadlessShell() {
    liveness->ended = true;
}

void HeadlessShell::AddPage(WizardPage& page) {
    order.Add(page);
}

void HeadlessShell::RemovePage(WizardPage& page) {
    if (order.Remove(page)) DestroyWindow(page);
}

// The request takes effect only when the loop runs it; until then PressNext and PressFinish go by
// the old buttons.
void HeadlessShell::SetWizardButtons(uint32_t flags) {
    loop.Post([this, flags, alive = liveness] {
        if (!alive->ended) buttons = ButtonsForRequest(flags);
    });
}

// Answers with what PressCancel was given while that call lasts, and otherwise with no.
// defaultAnswer is recorded with the question but does not decide the answer.
bool HeadlessShell::AskYesNo(const std::string& text, const std::string& caption,
                             DefaultAnswer defaultAnswer) {
    bool yes = pendingAnswer.value_or(false);
    questions.push_back({text, caption, MessageIcon::Question, defaultAnswer, yes});
    return yes;
}

void HeadlessShell::EndWizard() {
    if (!running) return;
    // Cleared first, so that a nested call returns at once; ended keeps Start from running the
    // wizard again.
    running = false;
    ended = true;
    order.End();
    liveness->ended = true;
    while (!windows.empty()) DestroyWindow(*windows.begin()->first);
}

void HeadlessShell::Post(std::function<void()> fn) {
    loop.Post([fn = std::move(fn), alive = liveness] {
        if (!alive->ended) fn();
    });
}

int HeadlessShell::StartTimer(uint32_t periodMs, std::function<void()> onTick) {
    return loop.StartTimer(periodMs, [onTick = std::move(onTick), alive = liveness] {
        if (!alive->ended) onTick();
    });
}

void HeadlessShell::StopTimer(int handle) {
    loop.StopTimer(handle);
}

bool HeadlessShell::ShiftKeyDown() {
    return shiftDown;
}

void HeadlessShell::ShowNotice(const std::string& mark, const std::string& text) {
    noticeMark = mark;
    noticeText = text;
}

void HeadlessShell::Start() {
    if (running || ended || !order.First()) return;
    // Must come before Activate, which does nothing while the wizard is not running.
    running = true;
    Activate(*order.First());
}

void HeadlessShell::Activate(WizardPage& page) {
    if (!running) return;
    EnsureWindow(page);
    activations.push_back(page.Template().id);
    order.Activate(page);
    Settle();
}

bool HeadlessShell::PressNext() {
    if (!running || !buttons.nextShown || !buttons.nextEnabled) return false;
    WizardPage* next = order.Following();
    if (!next) return false;
    Activate(*next);
    return true;
}

bool HeadlessShell::PressFinish() {
    if (!running || !buttons.finishShown || !buttons.finishEnabled) return false;
    finished = true;
    EndWizard();
    return true;
}

bool HeadlessShell::PressCancel(bool answerYes) {
    if (!running) return false;
    // The answer stands only while the cancel handler runs. It is reset before Settle, so a
    // question asked by posted work gets no. The result says that the press was taken, not that
    // the wizard ended: onCancel may keep it running.
    pendingAnswer = answerYes;
    if (onCancel)
        onCancel();
    else
        EndWizard();
    pendingAnswer.reset();
    Settle();
    return true;
}

bool HeadlessShell::Click(int controlId) {
    if (!running || !order.Current()) return false;
    HeadlessControl* control = windows.at(order.Current())->Find(controlId);
    return control && ClickControl(*control);
}

// A check box or link under the point takes the click, and the page hears of it only when there is
// none. Shift counts as held just for the page's handler, not for work it posts.
void HeadlessShell::ClickAt(int x, int y, bool shift) {
    if (!running || !order.Current()) return;
    if (HeadlessControl* control = ClickableAt(x, y)) {
        ClickControl(*control);
        return;
    }
    shiftDown = shift;
    order.Current()->OnLButtonDown(x, y);
    shiftDown = false;
    Settle();
}

void HeadlessShell::Settle() {
    loop.RunFor(0);
}

std::string HeadlessShell::Caption() const {
    const WizardPage* current = order.Current();
    return current ? current->Template().caption + noticeMark : std::string();
}

bool HeadlessShell::HasWindow(const WizardPage& page) const {
    return windows.count(&page) != 0;
}

const HeadlessControl& HeadlessShell::Control(const WizardPage& page, int id) const {
    auto it = windows.find(&page);
    if (it == windows.end()) return AbsentControl();
    const HeadlessControl* control = it->second->Find(id);
    return control ? *control : AbsentControl();
}

// A page without a window is not asked for its colour.
Colour HeadlessShell::TextColour(WizardPage& page, int id) const {
    if (!HasWindow(page)) return kDefaultTextColour;
    return page.ControlColour(id).value_or(kDefaultTextColour);
}

HeadlessShell::Window& HeadlessShell::EnsureWindow(WizardPage& page) {
    auto& slot = windows[&page];
    if (!slot) {
        slot = std::make_unique<Window>(page);
        // Set before OnInitDialog, so that the page can already reach its controls there.
        page.window = slot.get();
        page.OnInitDialog();
    }
    return *slot;
}

void HeadlessShell::DestroyWindow(const WizardPage& page) {
    auto it = windows.find(&page);
    if (it == windows.end()) return;
    it->second->page.window = nullptr;
    // The window is kept rather than freed: a page's handler can end the wizard in the middle of
    // ClickControl, whose caller still holds a reference to one of its controls.
    destroyed.push_back(std::move(it->second));
    windows.erase(it);
}

bool HeadlessShell::ClickControl(HeadlessControl& control) {
    if (!control.visible || !control.enabled) return false;
    switch (control.layout.kind) {
        case ControlKind::CheckBox:
            // Toggled before the page is told, so that IsChecked in its handler gives the new
            // state. A link, by contrast, only has its target recorded.
            control.checked = !control.checked;
            order.Current()->OnClicked(control.layout.id);
            break;
        case ControlKind::Link:
            openedLinks.push_back(LinkTarget(control.text));
            break;
        default:
            return false;
    }
    Settle();
    return true;
}

HeadlessControl* HeadlessShell::ClickableAt(int x, int y) {
    // The map goes by ascending id, so where two such controls overlap the lower id wins. A
    // control at 10, 8 of size 40 by 16 in dialog units covers pixels 15 to 74 across and 13 to 38
    // down.
    for (auto& [id, control] : windows.at(order.Current())->controls) {
        bool takesClicks = control.layout.kind == ControlKind::CheckBox ||
                           control.layout.kind == ControlKind::Link;
        if (takesClicks && control.visible && control.enabled &&
            ControlPixels(control.layout).Contains(x, y))
            return &control;
    }
    return nullptr;
}

}  // namespace hexlift

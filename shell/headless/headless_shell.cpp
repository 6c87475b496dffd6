#include "shell/headless/headless_shell.h"

#include <algorithm>

#include "shell/dialog_units.h"

namespace hexlift {

namespace {

// A link control's text is markup: <a href="target">label</a>.
std::string LinkTarget(const std::string& markup) {
    const std::string key = "href=\"";
    size_t start = markup.find(key);
    if (start == std::string::npos) return {};
    start += key.size();
    size_t end = markup.find('"', start);
    return end == std::string::npos ? std::string() : markup.substr(start, end - start);
}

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

class HeadlessShell::Window final : public PageWindow {
  public:
    Window(UiLoop& uiLoop, WizardPage& owner, std::shared_ptr<Liveness> alive)
        : loop(uiLoop), page(owner), liveness(std::move(alive)) {
        for (const ControlTemplate& layout : page.Template().controls) {
            HeadlessControl& control = controls[layout.id];
            control.layout = layout;
            control.text = layout.text;
        }
    }
    ~Window() override { StopTimers(); }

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
    void SetTimer(int timerId, uint32_t periodMs) override {
        KillTimer(timerId);
        timers[timerId] = loop.StartTimer(periodMs, [this, timerId, alive = liveness] {
            if (!alive->ended) page.OnTimer(timerId);
        });
    }
    void KillTimer(int timerId) override {
        auto it = timers.find(timerId);
        if (it == timers.end()) return;
        loop.StopTimer(it->second);
        timers.erase(it);
    }
    // The colour is asked whenever the control is read, which is when a screen would draw it.
    void Invalidate(int) override {}

    void StopTimers() {
        for (auto& [id, handle] : timers) loop.StopTimer(handle);
        timers.clear();
    }
    HeadlessControl* Find(int id) {
        auto it = controls.find(id);
        return it == controls.end() ? nullptr : &it->second;
    }

    UiLoop& loop;
    WizardPage& page;
    std::shared_ptr<Liveness> liveness;
    std::map<int, HeadlessControl> controls;
    std::map<int, int> timers;  // timer id -> loop handle
};

HeadlessShell::HeadlessShell(UiLoop& uiLoop) : loop(uiLoop) {}

HeadlessShell::~HeadlessShell() {
    liveness->ended = true;
}

void HeadlessShell::AddPage(WizardPage& page) {
    pages.push_back(&page);
}

void HeadlessShell::RemovePage(WizardPage& page) {
    auto it = std::find(pages.begin(), pages.end(), &page);
    if (it == pages.end() || &page == current) return;
    pages.erase(it);
    DestroyWindow(page);
}

void HeadlessShell::SetWizardButtons(uint32_t flags) {
    loop.Post([this, flags, alive = liveness] {
        if (!alive->ended) buttons = ButtonsForRequest(flags);
    });
}

bool HeadlessShell::AskYesNo(const std::string& text, const std::string& caption,
                             DefaultAnswer defaultAnswer) {
    bool yes = pendingAnswer.value_or(false);
    questions.push_back({text, caption, MessageIcon::Question, defaultAnswer, yes});
    return yes;
}

void HeadlessShell::EndWizard() {
    if (!running) return;
    running = false;
    ended = true;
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

void HeadlessShell::BlockingWait(Clock& clock, uint32_t ms) {
    ++blockingWaits;
    clock.Sleep(ms);
}

void HeadlessShell::ShowNotice(const std::string& mark, const std::string& text) {
    noticeMark = mark;
    noticeText = text;
}

void HeadlessShell::Start() {
    if (running || ended || pages.empty()) return;
    running = true;
    Activate(*pages.front());
}

void HeadlessShell::Activate(WizardPage& page) {
    if (!running) return;
    EnsureWindow(page);
    activations.push_back(page.Template().id);
    if (page.OnSetActive()) current = &page;
    Settle();
}

bool HeadlessShell::PressNext() {
    if (!running || !buttons.nextShown || !buttons.nextEnabled) return false;
    auto it = std::find(pages.begin(), pages.end(), current);
    if (it == pages.end() || std::next(it) == pages.end()) return false;
    Activate(**std::next(it));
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
    if (!running || !current) return false;
    HeadlessControl* control = windows.at(current)->Find(controlId);
    return control && ClickControl(*control);
}

void HeadlessShell::ClickAt(int x, int y, bool shift) {
    if (!running || !current) return;
    if (HeadlessControl* control = ClickableAt(x, y)) {
        ClickControl(*control);
        return;
    }
    shiftDown = shift;
    current->OnLButtonDown(x, y);
    shiftDown = false;
    Settle();
}

void HeadlessShell::Settle() {
    loop.RunFor(0);
}

std::string HeadlessShell::Caption() const {
    return current ? current->Template().caption + noticeMark : std::string();
}

bool HeadlessShell::HasWindow(const WizardPage& page) const {
    return windows.count(&page) != 0;
}

int HeadlessShell::RunningTimers(const WizardPage& page) const {
    auto it = windows.find(&page);
    return it == windows.end() ? 0 : static_cast<int>(it->second->timers.size());
}

const HeadlessControl& HeadlessShell::Control(const WizardPage& page, int id) const {
    auto it = windows.find(&page);
    if (it == windows.end()) return AbsentControl();
    const HeadlessControl* control = it->second->Find(id);
    return control ? *control : AbsentControl();
}

Colour HeadlessShell::TextColour(WizardPage& page, int id) const {
    if (!HasWindow(page)) return kDefaultTextColour;
    return page.ControlColour(id).value_or(kDefaultTextColour);
}

HeadlessShell::Window& HeadlessShell::EnsureWindow(WizardPage& page) {
    auto& slot = windows[&page];
    if (!slot) {
        slot = std::make_unique<Window>(loop, page, liveness);
        page.window = slot.get();
        page.OnInitDialog();
    }
    return *slot;
}

void HeadlessShell::DestroyWindow(const WizardPage& page) {
    auto it = windows.find(&page);
    if (it == windows.end()) return;
    it->second->StopTimers();
    it->second->page.window = nullptr;
    destroyed.push_back(std::move(it->second));
    windows.erase(it);
}

bool HeadlessShell::ClickControl(HeadlessControl& control) {
    if (!control.visible || !control.enabled) return false;
    switch (control.layout.kind) {
        case ControlKind::CheckBox:
            control.checked = !control.checked;
            current->OnClicked(control.layout.id);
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
    for (auto& [id, control] : windows.at(current)->controls) {
        bool takesClicks = control.layout.kind == ControlKind::CheckBox ||
                           control.layout.kind == ControlKind::Link;
        if (takesClicks && control.visible && control.enabled &&
            ControlPixels(control.layout).Contains(x, y))
            return &control;
    }
    return nullptr;
}

}  // namespace hexlift

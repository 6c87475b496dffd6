#include "shell/qt/qt_shell.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "hexlift_version.h"
#include "shell/dialog_units.h"
#include "shell/page_order.h"
#include "shell/qt/controls.h"
#include "shell/qt/cp1252.h"
#include "shell/qt/page_window.h"
#include "shell/qt/wizard_dialog.h"

namespace hexlift {

namespace {

constexpr const char* kProductName = "R482 Upgrader";
constexpr const char* kVersionText = HEXLIFT_VERSION_TEXT;

// Qt gets the program's name and nothing else: the program answers its own options before the
// shell exists, and takes none of Qt's.
int applicationArgc = 1;
char applicationName[] = "hexlift";
char* applicationArgv[] = {applicationName, nullptr};

}  // namespace

struct QtShell::Impl {
    explicit Impl(QtShell& owner) : shell(owner) {
        if (!QApplication::instance())
            application = std::make_unique<QApplication>(applicationArgc, applicationArgv);
        // The style and palette stay the desktop's (its platform theme, light or dark): the
        // wizard is one more window of the desktop the owner works on.
        QApplication::setApplicationName(kProductName);
        QApplication::setApplicationVersion(kVersionText);
        QApplication::setDesktopFileName("io.hexlift.Hexlift");  // the desktop entry
        QApplication::setWindowIcon(QIcon(":/hexlift/icon128.png"));
        InstallControlAccessibility();
        events = std::make_unique<QObject>();
        dialog = std::make_unique<WizardDialog>();
        dialog->onNext = [this] { GoNext(); };
        dialog->onFinish = [this] {
            if (running) shell.EndWizard();
        };
        dialog->onCancel = [this] {
            if (!running) return;
            if (shell.onCancel)
                shell.onCancel();
            else
                shell.EndWizard();
        };
    }
    ~Impl() {
        // Page widgets before the window that holds them.
        windows.clear();
        closed.clear();
    }

    QtPageWindow& EnsureWindow(WizardPage& page) {
        auto& slot = windows[&page];
        if (!slot) {
            slot = std::make_unique<QtPageWindow>(
                dialog->PageArea(), page,
                [this, &page](int x, int y, Qt::KeyboardModifiers modifiers) {
                    clickModifiers = modifiers;
                    page.OnLButtonDown(x, y);
                    clickModifiers.reset();
                });
            page.window = slot.get();
            page.OnInitDialog();
        }
        return *slot;
    }

    void Activate(WizardPage& page) {
        if (!running) return;
        QtPageWindow& window = EnsureWindow(page);
        WizardPage* previous = order.Current();
        if (!order.Activate(page)) return;
        if (previous && previous != &page && windows.count(previous))
            windows[previous]->Widget()->hide();
        window.Widget()->show();
        dialog->ArrangePage(window.TabStops(), window.FirstFocus());
        dialog->setWindowTitle(FromCp1252(page.Template().caption + noticeMark));
    }

    void GoNext() {
        if (!running) return;
        if (WizardPage* next = order.Following()) Activate(*next);
    }

    // The page loses its window at once; the widgets are only hidden until the shell goes, since
    // the event that ends the wizard may still be on its way through one of them.
    void DestroyWindow(const WizardPage& page) {
        auto it = windows.find(&page);
        if (it == windows.end()) return;
        it->second->Detach();
        it->second->Widget()->hide();
        it->second->Page().window = nullptr;
        closed.push_back(std::move(it->second));
        windows.erase(it);
    }

    // One token in Qt's queue per posted event; a token runs the shell's oldest event.
    void PostToken() {
        QMetaObject::invokeMethod(
            events.get(), [this] { RunPosted(); }, Qt::QueuedConnection);
    }

    void RunPosted() {
        std::function<void()> next;
        {
            std::lock_guard lock(postedMutex);
            if (posted.empty()) return;
            next = std::move(posted.front());
            posted.pop_front();
        }
        if (running) next();
    }

    QtShell& shell;
    std::unique_ptr<QApplication> application;
    std::unique_ptr<QObject> events;  // receives the tokens of the posted events
    std::mutex postedMutex;
    std::deque<std::function<void()>> posted;
    std::unique_ptr<WizardDialog> dialog;
    std::map<const WizardPage*, std::unique_ptr<QtPageWindow>> windows;
    std::vector<std::unique_ptr<QtPageWindow>> closed;
    PageOrder order;
    bool started = false;
    bool running = false;
    std::optional<Qt::KeyboardModifiers> clickModifiers;
    std::string noticeMark;
    // The shell's own timers, children of events; a stopped one is deleted once its tick (which
    // may be what stops it) has returned.
    std::map<int, QTimer*> timers;
    int nextTimer = 1;
};

QtShell::QtShell() : impl(std::make_unique<Impl>(*this)) {}

QtShell::~QtShell() = default;

void QtShell::AddPage(WizardPage& page) {
    impl->order.Add(page);
}

void QtShell::RemovePage(WizardPage& page) {
    if (impl->order.Remove(page)) impl->DestroyWindow(page);
}

void QtShell::SetWizardButtons(uint32_t flags) {
    Post([this, flags] { impl->dialog->ApplyButtons(ButtonsForRequest(flags)); });
}

bool QtShell::AskYesNo(const std::string& text, const std::string& caption,
                       DefaultAnswer defaultAnswer) {
    QMessageBox box(QMessageBox::Question, FromCp1252(caption), FromCp1252(text),
                    QMessageBox::Yes | QMessageBox::No, impl->dialog.get());
    box.setDefaultButton(defaultAnswer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtShell::EndWizard() {
    if (!impl->running) return;
    impl->running = false;
    // The page windows go with the modal run: no timer fires and no handler runs after this.
    while (!impl->windows.empty()) impl->DestroyWindow(*impl->windows.begin()->first);
    impl->order.End();
    impl->dialog->done(QDialog::Rejected);
}

void QtShell::Post(std::function<void()> fn) {
    // Queued behind what is already there, with its token in the user-interface thread's event
    // queue; safe from the worker thread. Nothing posted runs once the wizard has ended.
    {
        std::lock_guard lock(impl->postedMutex);
        impl->posted.push_back(std::move(fn));
    }
    impl->PostToken();
}

int QtShell::StartTimer(uint32_t periodMs, std::function<void()> onTick) {
    auto* timer = new QTimer(impl->events.get());
    QObject::connect(timer, &QTimer::timeout, timer, [this, onTick = std::move(onTick)] {
        if (impl->running) onTick();
    });
    timer->start(int(periodMs));
    const int handle = impl->nextTimer++;
    impl->timers[handle] = timer;
    return handle;
}

void QtShell::StopTimer(int handle) {
    auto it = impl->timers.find(handle);
    if (it == impl->timers.end()) return;
    it->second->stop();
    it->second->deleteLater();
    impl->timers.erase(it);
}

bool QtShell::ShiftKeyDown() {
    // While a click is handled, the key state that came with it; otherwise the state as the
    // user-interface thread last learnt it.
    Qt::KeyboardModifiers modifiers =
        impl->clickModifiers.value_or(QGuiApplication::keyboardModifiers());
    return modifiers & Qt::ShiftModifier;
}

void QtShell::ShowNotice(const std::string& mark, const std::string& text) {
    impl->noticeMark = mark;
    impl->dialog->ShowNotice(FromCp1252(text));
}

void QtShell::RunModal() {
    Start();
    if (impl->running) impl->dialog->exec();
    EndWizard();
}

void QtShell::Start() {
    if (impl->started || !impl->order.First()) return;
    impl->started = impl->running = true;
    QSize size;
    for (WizardPage* page : impl->order.Pages()) {
        const DialogTemplate& dialog = page->Template();
        size = size.expandedTo(
            QSize(DialogUnitsToPixelsX(dialog.cx), DialogUnitsToPixelsY(dialog.cy)));
    }
    impl->dialog->SetPageSize(size);
    impl->Activate(*impl->order.First());
    impl->dialog->show();
}

QWidget* QtShell::Window() const {
    return impl->dialog.get();
}

bool QtShell::InFront() const {
    return impl->dialog->isActiveWindow();
}

}  // namespace hexlift

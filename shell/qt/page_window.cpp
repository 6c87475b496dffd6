/*
 * Builds one page's widget from its dialog template and carries out the page's requests on its
 * controls, which are kept in a map by id. A setter looks its control up and ignores an unknown
 * id. Text and progress changes go into the stored copy first and are then shown from it, so
 * GetText and GetPos answer from that copy, while IsChecked asks the widget. Clicks and colour
 * queries go the other way, from the widgets to the page, until Detach sets the flag that these
 * callbacks test.
 */
#include "shell/qt/page_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <algorithm>

#include "shell/dialog_units.h"
#include "shell/qt/controls.h"
#include "shell/qt/cp1252.h"
#include "shell/qt/fonts.h"

namespace hexlift {

namespace {

// The page's own surface: left clicks that no control takes arrive here.
class PageSurface final : public QWidget {
  public:
    PageSurface(QWidget* parent, QtPageWindow::ClickHandler handler)
        : QWidget(parent), onClick(std::move(handler)) {}

  protected:
    // The position is relative to this widget and is rounded to whole pixels. Other mouse buttons
    // skip the handler, and the base class still gets every press.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            QPoint at = event->position().toPoint();
            onClick(at.x(), at.y(), event->modifiers());
        }
        QWidget::mousePressEvent(event);
    }

  private:
    QtPageWindow::ClickHandler onClick;
};

}  // namespace

QtPageWindow::QtPageWindow(QWidget* parent, WizardPage& owner, ClickHandler onClick)
    : page(owner),
      widget(new PageSurface(parent, [this, onClick](int x, int y, Qt::KeyboardModifiers m) {
          // The flag is read when the click arrives, not when the lambda is made. That also allows
          // detached to be initialised after widget, since no event is delivered during
          // construction.
          if (!detached) onClick(x, y, m);
      })) {
    const DialogTemplate& dialog = page.Template();
    widget->setObjectName(QStringLiteral("page%1").arg(dialog.id));
    widget->setFont(DialogFont());
    widget->resize(DialogUnitsToPixelsX(dialog.cx), DialogUnitsToPixelsY(dialog.cy));
    // Controls added while the page is hidden appear together with it. A child added to a widget
    // already on display would stay hidden until shown itself.
    widget->hide();
    for (const ControlTemplate& layout : dialog.controls) Build(layout);
}

// Deleting widget also deletes the controls, which are its children, so the map's pointers are not
// freed one by one. This object must go before the parent widget, which would otherwise delete
// widget first.
QtPageWindow::~QtPageWindow() {
    Detach();
    delete widget;
}

void QtPageWindow::Build(const ControlTemplate& layout) {
    // The entry is created here, and a std::map keeps its address when others are added. Ids must
    // be unique within a template: a second control with the same id would take over the first
    // one's entry.
    Control& control = controls[layout.id];
    control.layout = layout;
    control.text = layout.text;
    int id = layout.id;
    // The page is asked again at each query, so its answer may change over time. After Detach the
    // answer is none, which stands for the platform's colour.
    ColourQuery colour = [this, id] { return detached ? std::nullopt : page.ControlColour(id); };
    switch (layout.kind) {
        case ControlKind::Text:
            control.widget = new StaticText(widget, layout.align, colour);
            break;
        case ControlKind::Picture:
            control.widget = new StaticPicture(widget, QString::fromStdString(layout.text),
                                               layout.sunkenEdge, FromCp1252(layout.description));
            break;
        case ControlKind::CheckBox: {
            auto* box = new CheckBox(widget, colour);
            // Qt emits clicked after the box has toggled, and not for a change made by setChecked,
            // so the page hears of user actions only. With widget as context the connection ends
            // with the page.
            QObject::connect(box, &QCheckBox::clicked, widget, [this, id] {
                if (!detached) page.OnClicked(id);
            });
            control.widget = box;
            break;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(widget);
            bar->setTextVisible(false);
            control.widget = bar;
            break;
        }
        case ControlKind::Link:
            control.widget = new LinkLabel(widget, layout.align);
            break;
    }
    control.widget->setObjectName(QStringLiteral("control%1").arg(id));
    PixelRect at = ControlPixels(layout);
    if (layout.kind == ControlKind::Picture)
        control.widget->move(at.x, at.y);  // a picture control takes its bitmap's size
    else
        control.widget->setGeometry(at.x, at.y, at.width, at.height);
    // The text comes after the geometry, because FitCheckBox may widen the box and setGeometry
    // would undo that.
    ShowText(control);
    ShowProgress(control);
}

QtPageWindow::Control* QtPageWindow::Find(int id) {
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : &it->second;
}

QWidget* QtPageWindow::ControlWidget(int id) const {
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : it->second.widget;
}

// Tests the focus policy alone, so a control that is hidden or disabled now is still listed and
// has its place once it is shown or enabled.
std::vector<QWidget*> QtPageWindow::TabStops() const {
    std::vector<QWidget*> stops;
    for (const ControlTemplate& layout : page.Template().controls) {
        QWidget* control = ControlWidget(layout.id);
        if (control && (control->focusPolicy() & Qt::TabFocus)) stops.push_back(control);
    }
    return stops;
}

// Null when the template has no check box; WizardDialog::ArrangePage then leaves the focus to Next
// or Finish.
QWidget* QtPageWindow::FirstFocus() const {
    for (const ControlTemplate& layout : page.Template().controls)
        if (layout.kind == ControlKind::CheckBox) return ControlWidget(layout.id);
    return nullptr;
}

void QtPageWindow::ShowText(Control& control) {
    QString text = FromCp1252(control.text);
    if (auto* label = dynamic_cast<StaticText*>(control.widget))
        label->SetText(text);
    else if (auto* box = dynamic_cast<QCheckBox*>(control.widget))
        box->setText(text);
    else if (auto* link = dynamic_cast<QLabel*>(control.widget))
        link->setText(text);
    FitCheckBox(control);
}

void QtPageWindow::FitCheckBox(Control& control) {
    // A check box whose text outgrows its box (a larger font than the template's) widens to the
    // right as far as the page allows, so that its text is never cut.
    auto* box = dynamic_cast<QCheckBox*>(control.widget);
    if (!box) return;
    PixelRect at = ControlPixels(control.layout);
    int room = widget->width() - at.x;
    // The upper bound is raised to at.width because std::clamp needs bounds in order. With a page
    // 300 wide and a box at x 20 and 100 wide, room is 280: a hint of 150 gives 150, 400 gives 280
    // and 60 gives 100. At x 250 room is only 50, and the box keeps its 100.
    box->resize(std::clamp(box->sizeHint().width(), at.width, std::max(at.width, room)), at.height);
}

void QtPageWindow::ShowProgress(Control& control) {
    auto* bar = dynamic_cast<QProgressBar*>(control.widget);
    if (!bar) return;
    const ProgressState& p = control.progress;
    // An empty range would turn the bar into a busy indicator; the platform shows it empty.
    if (p.high <= p.low) {
        bar->setRange(0, 1);
        bar->setValue(0);
        return;
    }
    // The range must come first, since QProgressBar ignores a value outside its current range.
    bar->setRange(p.low, p.high);
    bar->setValue(p.pos);
}

void QtPageWindow::SetText(int id, const std::string& text) {
    if (Control* c = Find(id)) {
        c->text = text;
        ShowText(*c);
    }
}

std::string QtPageWindow::GetText(int id) {
    Control* c = Find(id);
    return c ? c->text : std::string();
}

void QtPageWindow::SetFont(int id, const FontSpec& font) {
    if (Control* c = Find(id)) {
        c->widget->setFont(PlatformFont(font));
        // A new font changes the size hint, so a check box has to be measured again.
        FitCheckBox(*c);
    }
}

void QtPageWindow::Show(int id, bool visible) {
    if (Control* c = Find(id)) c->widget->setVisible(visible);
}

void QtPageWindow::Enable(int id, bool enabled) {
    if (Control* c = Find(id)) c->widget->setEnabled(enabled);
}

// Asks the widget, since the user can change the state without a call here. An unknown id or a
// control of another kind counts as not checked.
bool QtPageWindow::IsChecked(int id) {
    Control* c = Find(id);
    auto* box = c ? dynamic_cast<QCheckBox*>(c->widget) : nullptr;
    return box && box->isChecked();
}

void QtPageWindow::SetRange(int id, int low, int high) {
    if (Control* c = Find(id)) {
        c->progress.SetRange(low, high);
        ShowProgress(*c);
    }
}

void QtPageWindow::SetPos(int id, int pos) {
    if (Control* c = Find(id)) {
        c->progress.SetPos(pos);
        ShowProgress(*c);
    }
}

// Answers the stored position, which can differ from the bar's own value while an empty range
// makes it show 0.
int QtPageWindow::GetPos(int id) {
    Control* c = Find(id);
    return c ? c->progress.pos : 0;
}

// Nothing is redrawn, as the step matters only at the next StepIt.
void QtPageWindow::SetStep(int id, int step) {
    if (Control* c = Find(id)) c->progress.step = step;
}

void QtPageWindow::StepIt(int id) {
    if (Control* c = Find(id)) {
        c->progress.StepIt();
        ShowProgress(*c);
    }
}

void QtPageWindow::Invalidate(int id) {
    // update() only queues a repaint, so several calls in a row can end in one drawing.
    if (Control* c = Find(id)) c->widget->update();
}

// There is no way back from this. The widgets stay alive until the destructor, which may safely
// call it a second time.
void QtPageWindow::Detach() {
    detached = true;
}

}  // namespace hexlift

#pragma once
// The controls a page template asks for, drawn as the classic dialog controls: static texts that
// expand tabs and wrap words, a picture with a sunken edge, a check box. Statics let clicks through
// to the page, as statics that ask for no mouse notifications do. Colours are asked of the page
// each time a control is drawn. Screen readers hear a static by its text (a change of it is
// announced as a change of the name) and a picture by its description.
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QTextLayout>
#include <QWidget>
#include <functional>
#include <optional>

#include "shell/shell.h"

namespace hexlift {

using ColourQuery = std::function<std::optional<Colour>()>;

QColor ToQColor(Colour colour);
Qt::Alignment ToQtAlignment(Align align);

// Gives the statics their roles for screen readers; once per process, before any is shown.
void InstallControlAccessibility();

class StaticText final : public QWidget {
  public:
    StaticText(QWidget* parent, Align align, ColourQuery colour);
    void SetText(const QString& text);
    // The room the text takes as drawn: its widest line and the foot of its last line.
    QSizeF TextExtent() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void LayOut(QTextLayout& layout) const;

    QString text;
    Qt::Alignment alignment;
    ColourQuery colour;
};

// A bitmap resource drawn at its own size in page pixels; on a screen scaled above 100 % from its
// twice-as-large variant ("NAME@2x.png"), where there is one, so that it stays sharp.
class StaticPicture final : public QWidget {
  public:
    StaticPicture(QWidget* parent, const QString& resource, bool sunkenEdge,
                  const QString& description);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString resource;
    QPixmap pixmap;
    // The rendering at twice the size, loaded when a scaled screen first needs it: on a screen at
    // 100 % it would only cost its megabyte and a half.
    QPixmap doubled;
    bool doubledLoaded = false;
    int edge;
};

// A link control: one tab stop whose link shows as selected while it has the focus, so that Return
// opens it and the next Tab leaves it (a rich-text label would step through its links first).
class LinkLabel final : public QLabel {
  public:
    LinkLabel(QWidget* parent, Align align);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
};

class CheckBox final : public QCheckBox {
  public:
    CheckBox(QWidget* parent, ColourQuery colour);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ColourQuery colour;
};

}  // namespace hexlift

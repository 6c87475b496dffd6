#pragma once
// The controls a page template asks for, drawn as the classic dialog controls: static texts that
// expand tabs and wrap words, a picture with a sunken edge, a check box. Statics let clicks through
// to the page, as statics that ask for no mouse notifications do. Colours are asked of the page
// each time a control is drawn.
#include <QCheckBox>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

#include "frame/frame.h"

namespace hexlift {

using ColourQuery = std::function<std::optional<Colour>()>;

QColor ToQColor(Colour colour);

class StaticText final : public QWidget {
  public:
    StaticText(QWidget* parent, Align align, ColourQuery colour);
    void SetText(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text;
    Qt::Alignment alignment;
    ColourQuery colour;
};

class StaticPicture final : public QWidget {
  public:
    StaticPicture(QWidget* parent, const QPixmap& pixmap, bool sunkenEdge);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap pixmap;
    int edge;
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

#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

namespace platform {
class MemDataSet;
}

namespace controls {

// One label of a board panel: the field it shows and where it sits inside the panel.
struct PanelLabel
{
    PanelLabel() = default;
    PanelLabel(const QString &name, const QString &field, const QRect &rect, const QColor &background = QColor(),
        const QColor &foreground = QColor(0, 0, 0))
        : name(name)
        , field(field)
        , rect(rect)
        , background(background)
        , foreground(foreground)
    { }

    QString name; // the label's design name, as clicks report it (lblNAME)
    QString field; // the data set's field shown
    QRect rect; // inside the panel, in pixels
    QColor background; // none when invalid
    QColor foreground = QColor(0, 0, 0);
    int pointSize = 10;
    bool bold = false;
    // Qt::AlignmentFlag values, plus Qt::TextWordWrap for a text that wraps (and is elided
    // on its last line when it is longer than the label).
    int flags = Qt::AlignCenter;
    bool visible = true;
};

// How many panel columns and rows a page of the given size holds: (width - marginW) div
// panel width, (height - marginH) div panel height, never below one.
QSize PanelBoardGrid(const QSize &page, const QSize &panel, int marginW, int marginH);

// A board of panels, one per row of a data set, each showing its labels bound by field
// name. The panels are painted by this one widget (not a widget per row), so a board of
// hundreds of rows opens and repaints at once; each label is a hit area, and a click
// makes the panel's row the current row and reports the label's name.
class PanelBoard : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit PanelBoard(QWidget *parent = nullptr);

    void setDataSet(platform::MemDataSet *data);
    platform::MemDataSet *dataSet() const { return m_data; }
    void setLabels(const QList<PanelLabel> &labels);
    void setPanelSize(const QSize &size);
    QSize panelSize() const { return m_panel; }
    // Columns and rows of one page; rows decide the scroll step of a page.
    void setGrid(int columns, int rows);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // Adjusts a label for one row before it is painted (colours, visibility).
    void setLabelStyler(std::function<void(int row, PanelLabel &label)> styler) { m_styler = std::move(styler); }

    // The label under a viewport point, with its data row; empty when none.
    QString labelAt(const QPoint &at, int *row) const;
    // Where a row's label is in the viewport (an invalid rect when the row or label is unknown).
    QRect labelRect(int row, const QString &name) const;
    // The label as it is painted for a row (after the styler).
    PanelLabel styledLabel(int row, const QString &name) const;
    // The text a label shows for a row.
    QString labelText(int row, const PanelLabel &label) const;

Q_SIGNALS:
    void labelClicked(int row, const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect panelRect(int row) const;
    void updateScroll();
    void dataChanged();

    platform::MemDataSet *m_data = nullptr;
    QList<PanelLabel> m_labels;
    QSize m_panel {200, 200};
    int m_columns = 1;
    int m_rows = 1;
    std::function<void(int, PanelLabel &)> m_styler;
    QList<QMetaObject::Connection> m_links;
};

} // namespace controls

#pragma once

#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>

namespace controls {

class GridModel;

// The pieces a GridView is made of. They live in their own header so that the view's
// file stays about the view; nothing outside the grid builds them.

// The table itself: group rows painted across the whole width, a click opens and
// closes a group, typed text searches the focused column.
class GridTable : public QTableView
{
    Q_OBJECT
public:
    explicit GridTable(QWidget *parent = nullptr);
    void setGridModel(GridModel *model);
    void setIncrementalSearch(bool on) { m_incremental = on; }
    bool incrementalSearch() const { return m_incremental; }
    void keyboardSearch(const QString &search) override;
    void refreshGeometries() { updateGeometries(); }
    // Writes what the open cell editor holds into its cell and closes it; nothing when no
    // editor is open.
    void commitOpenEditor();

Q_SIGNALS:
    void groupRowClicked(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    GridModel *m_model = nullptr;
    bool m_incremental = true;
    QString m_search;
    qint64 m_lastKey = 0;
};

// The column header with room below the captions for the filter and new-item rows.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);
    void setStrip(QWidget *strip); // shown below the captions; null = none
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeStrip();
    QPointer<QWidget> m_strip;
};

// The row indicator: 1-based row numbers drawn like header cells, selected rows in
// bold red; a master row carries its expand sign.
class IndicatorHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit IndicatorHeader(QWidget *parent = nullptr);
    void setGridModel(GridModel *model) { m_model = model; }
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    GridModel *m_model = nullptr;
};

// A row of line edits, one under each visible column (the filter row, the new-item row).
class EditorStrip : public QWidget
{
    Q_OBJECT
public:
    EditorStrip(
        QTableView *table, const QString &namePrefix, QWidget *parent = nullptr); // edits are named prefix + column
    void rebuild(); // one edit per column of the model
    void place();
    QLineEdit *editorAt(int column) const;
    QList<QLineEdit *> editors() const { return m_edits; }
    void clearTexts();

Q_SIGNALS:
    void textEdited(int column, const QString &text);
    void returnPressed();

private:
    QTableView *m_table;
    QString m_placeholder;
    QList<QLineEdit *> m_edits;
};

// The footer: each summary under its column.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    GridFooter(QTableView *table, GridModel *model, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTableView *m_table;
    GridModel *m_model;
};

} // namespace controls

/*
 * Holds a private copy of a data set and answers field reads from it, so later changes to the
 * source do not show here; the typed getters all go through value(), which turns a missing row or
 * field into null.
 */
#include "members/HeldRow.h"

#include "foundation/Pkg.h"
#include "platform/MemDataSet.h"

HeldRow::HeldRow()
    : m_row(std::make_unique<platform::MemDataSet>())
{ }

HeldRow::~HeldRow() = default;

void HeldRow::keep(const platform::MemDataSet &from)
{
    m_row->copyFrom(from);
    m_row->first();
}

void HeldRow::forget()
{
    m_row->clear();
}

bool HeldRow::isHeld() const
{
    return m_row->isActive() && !m_row->isEmpty();
}

platform::Value HeldRow::value(const QString &field) const
{
    if (!isHeld() || m_row->findAnyField(field) < 0)
        return platform::Value::null();
    return m_row->value(field);
}

QString HeldRow::textOf(const platform::Value &v)
{
    // Text and bytes skip the formatting helper; the other kinds go through it, null as an empty
    // QVariant.
    switch (v.kind()) {
    case platform::Value::Kind::Text:
    case platform::Value::Kind::Bytes:
        return v.toString();
    default:
        return Pkg::VariantToText(v.hasValue() ? v.toVariant() : QVariant());
    }
}

QString HeldRow::text(const QString &field) const
{
    return textOf(value(field));
}

double HeldRow::number(const QString &field) const
{
    return value(field).toDouble();
}

int HeldRow::whole(const QString &field) const
{
    return int(value(field).toInt());
}

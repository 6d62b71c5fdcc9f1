/*
 * Adds up the rows a model reports as changed, inserted or removed, and its resets, so that a test
 * can tell an in-place update from a rebuild. The constructor connects the counters; clear()
 * starts a new count and quiet() asks whether the four are still zero.
 */
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QObject>

#include <memory>

// What a list model told its views since the last clear(): rows changed,
// inserted and removed, and resets. The model is checked by
// QAbstractItemModelTester all along.
struct RowSignals
{
    explicit RowSignals(QAbstractItemModel *model)
        : tester(std::make_unique<QAbstractItemModelTester>(model,
                                                            QAbstractItemModelTester::FailureReportingMode::QtTest))
    {
        // Rows are counted, not signals: one signal for rows 1 to 3 adds 3.
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context,
                         [this](const QModelIndex &from, const QModelIndex &to) { changed += to.row() - from.row() + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context,
                         [this](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context,
                         [this](const QModelIndex &, int first, int last) { removed += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::modelReset, &context, [this] { ++resets; });
    }
    void clear() { changed = inserted = removed = resets = 0; }
    bool quiet() const { return changed == 0 && inserted == 0 && removed == 0 && resets == 0; }

    std::unique_ptr<QAbstractItemModelTester> tester;
    // Receiver of the connections, which end when it is destroyed.
    QObject context;
    int changed = 0;
    int inserted = 0;
    int removed = 0;
    int resets = 0;
};

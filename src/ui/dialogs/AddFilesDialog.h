#pragma once

#include <QFileDialog>
#include <QStringList>

struct TFileChoice;

// The file dialog that adds several clips at once: Qt's own dialog, which returns the files its
// list has selected rather than the names the operator typed. Left to itself it drops a typed
// name that its list does not show (one that does not exist, a FIFO, a device) without a word,
// and gives the default extension to a name typed without one even when the file has none.
// This one returns every typed name, in the order typed and resolved against the folder shown,
// for the caller to add or to report. The default extension is added only where the name does
// not exist as typed and does with it.
class TAddFilesDialog final : public QFileDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAddFilesDialog)

public:
    TAddFilesDialog(const TFileChoice &choice, QWidget *parent = nullptr);

    // The names chosen, full paths; empty until the dialog is accepted.
    QStringList Files() const { return FFiles; }

    void accept() override;

private:
    QString Resolved(const QString &typed) const;

    QString FDefaultSuffix;
    QStringList FFiles;
};

// The names in a file dialog's name field: the whole text as one name, or, where it holds
// double quotes, each name between a pair of them.
QStringList TypedFileNames(const QString &text);

#pragma once

#include "playlist/MediaProbe.h"
#include "playlist/PlayListFormat.h"
#include "playlist/ScriptedOperator.h"
#include "schedule/FakeGraph.h"
#include "schedule/FakeTime.h"
#include "schedule/Show.h"
#include "ui/dialogs/OptionsDialog.h"
#include "ui/dialogs/ProgressBanner.h"
#include "ui/dialogs/ThemeGuard.h"
#include "ui/grid/DataGrid.h"
#include "ui/grid/TableModels.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QColor>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The main window on a fake engine and clock, with its dialogs answered by the test.

class TPlayableProbe final : public IMediaProbe
{
public:
    TProbeResult Probe(const QString &) override
    {
        TProbeResult result;
        result.Verdict = TProbeVerdict::Ok;
        result.DurationMSecs = 5000;
        return result;
    }
};

// The test's answers for the dialogs, with the program's own banner, which the tests watch.
class TBannerOperator final : public TScriptedOperator
{
public:
    void ShowProgress(const QString &text) override { ShowWaiting(text); }
    void UpdateProgress(const QString &text) override { ShowWaiting(text); }
    void HideProgress() override { HideWaiting(); }
};

struct TItem
{
    QString Name;
    bool Schedule = false;
    double FirstRun = 0;
};

class MainFormTest : public ::testing::Test
{
protected:
    MainFormTest()
        : Time(Hms(10, 0, 0))
        , Show(Graph, Probe, Time)
    {}

    ~MainFormTest() override
    {
        if (Form)
            Form->CloseWithoutQuestions();
    }

    QString IniFileName() const { return Dir.filePath("seansor.ini"); }

    void Make(QWidget *video = nullptr)
    {
        TMainForm::TOptions options;
        options.IniFileName = IniFileName();
        options.HomeDir = Dir.path();
        options.VideoForm = video;
        options.Operator = &Operator;
        Operator.OnAsk = [this](const TMsgRequest &request) {
            Asked.push_back(request);
            if (OnAsked)
                OnAsked();
            if (Answers.empty())
                return int(mrCancel);
            const int answer = Answers.front();
            Answers.pop_front();
            return answer;
        };
        Operator.OnChooseFile = [this](const TFileChoice &choice, bool save) {
            Choices.push_back({choice, save});
            std::optional<QString> chosen;
            if (!Chosen.empty()) {
                chosen = Chosen.front();
                Chosen.pop_front();
            }
            return chosen;
        };
        Configure(options);
        Form = std::make_unique<TMainForm>(Show, Guard.Themes(), options);
        Form->show();
    }

    // More stand-ins, for the fixtures built on this one.
    virtual void Configure(TMainForm::TOptions &) {}

    // A playlist of empty files (the probe is a stand-in) in the test's folder.
    QString PlayList(const QString &name, const std::vector<TItem> &items)
    {
        TPlayList playList;
        for (const TItem &i : items) {
            const QString file = Dir.filePath(i.Name + QStringLiteral(".avi"));
            QFile(file).open(QIODevice::WriteOnly);
            TClip &item = playList.Clips.emplace_back();
            item.Active = true;
            item.Caption = i.Name;
            item.FileName = file;
            item.Schedule = i.Schedule;
            item.FirstRun = i.FirstRun;
            item.RepCount = 1;
            item.Duration = 5.0 / 86400;
        }
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(SavePlayListFile(path, playList).Ok());
        return path;
    }

    // Edits a row as the grid would: the document is modified.
    void EditFirstRow()
    {
        TClipList &files = Show.FileList();
        TClip clip = files.At(0);
        clip.Caption = QStringLiteral("другое");
        files.Update(0, clip);
    }

    // A grid's current row, counted from 1; 0 when there is none.
    static int RecNo(const TDataGrid &grid) { return grid.currentIndex().row() + 1; }
    int FileRecNo() const { return RecNo(Form->FileGrid()); }
    // Makes a row current as a click on its caption would.
    static void SetRecNo(TDataGrid &grid, int recNo)
    {
        grid.selectionModel()->setCurrentIndex(grid.model()->index(recNo - 1, 1),
                                               QItemSelectionModel::ClearAndSelect
                                                       | QItemSelectionModel::Rows);
    }
    void SetFileRecNo(int recNo) { SetRecNo(Form->FileGrid(), recNo); }

    QMap<TMainForm::TCommand, bool> Enabled() const
    {
        QMap<TMainForm::TCommand, bool> enabled;
        for (int c = 0; c < TMainForm::CommandCount; ++c)
            enabled[TMainForm::TCommand(c)] = Form->Action(TMainForm::TCommand(c))->isEnabled();
        return enabled;
    }

    QStringList IniSections() const
    {
        QFile f(IniFileName());
        QStringList sections;
        if (!f.open(QIODevice::ReadOnly))
            return sections;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith('['))
                sections << QString::fromUtf8(line.trimmed());
        }
        return sections;
    }

    QColor FileRowBackground(int row) const
    {
        return Form->FileModel()
                .data(Form->FileModel().index(row, 0), Qt::BackgroundRole)
                .value<QColor>();
    }
    QColor ScheduleRowBackground(int row) const
    {
        return Form->ScheduleModel()
                .data(Form->ScheduleModel().index(row, 0), Qt::BackgroundRole)
                .value<QColor>();
    }

    static QColor Colour(TColor c) { return ColorFromTColor(c); }

    QTemporaryDir Dir;
    TThemeGuard Guard;
    TFakeGraph Graph;
    TPlayableProbe Probe;
    TFakeTime Time;
    TShow Show;
    // The window's dialogs: answers from Answers and Chosen, and the fixtures' own.
    TBannerOperator Operator;
    std::vector<TMsgRequest> Asked;
    // Called at each message, before it is answered.
    std::function<void()> OnAsked;
    std::deque<int> Answers;
    std::vector<std::pair<TFileChoice, bool>> Choices;
    std::deque<std::optional<QString>> Chosen;
    // Last, so that it goes first: it answers through the members above while it closes.
    std::unique_ptr<TMainForm> Form;
};

/*
 * Sets up a playlist document that runs without windows, with the user's choices scripted by the
 * test. The document works on Rows and puts its questions and file choosers to the fake host,
 * which takes replies from queues and records the requests. A test fills the queues first, then
 * calls the document, then reads the records. A question or an open or save chooser that finds its
 * queue empty fails the test but still gets a cancelling reply, so the document's call can return.
 */
#pragma once

#include "QtPrinters.h"
#include "RowsOwner.h"
#include "ScriptedProbe.h"
#include "playlist/PlayListDocument.h"
#include "playlist/PlayListFormat.h"
#include "playlist/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// A window around the document, and the operator it hands, that answers from a script and
// writes down what it was asked.
class TFakeDocumentHost final : public IDocumentHost, public IOperator
{
public:
    struct TAsked
    {
        QString Text;
        TMsgKind Kind;
        TMsgButtons Buttons;
        TMsgButton Default;
        TMsgButton Cancel;
        QString Caption;
    };

    IOperator &Operator() override { return *this; }
    void DocumentChanged() override { ++Changes; }

    int Ask(const TMsgRequest &request) override
    {
        Asked.push_back({request.Text,
                         request.Kind,
                         request.Buttons,
                         request.DefaultButton,
                         request.CancelButton,
                         request.Caption});
        // The hook runs once the request is recorded and before a reply is picked, so it can still
        // change the rows or queue the answer to this very question.
        if (OnAsked)
            OnAsked();
        // A message with a single OK takes nothing from Answers, so a test queues replies for real
        // questions only.
        if (request.Buttons == TMsgButtons{mbOK})
            return mrOk;
        if (Answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << request.Text.toStdString();
            return mrCancel;
        }
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    std::optional<QString> ChooseOpenFile(const TFileChoice &choice) override
    {
        return Choose(choice, OpenRequests, OpenChoices);
    }
    std::optional<QString> ChooseSaveFile(const TFileChoice &choice) override
    {
        return Choose(choice, SaveRequests, SaveChoices);
    }
    // The document never adds files or edits a clip.
    QStringList ChooseMediaFiles(const TFileChoice &choice) override
    {
        ADD_FAILURE() << "unexpected file chooser: " << choice.Title.toStdString();
        return {};
    }
    bool EditClip(TClip &, TFileCheck *) override
    {
        ADD_FAILURE() << "unexpected clip dialog";
        return false;
    }

    void ShowProgress(const QString &text) override { Progress << "show " + text; }
    void UpdateProgress(const QString &text) override { Progress << "update " + text; }
    void HideProgress() override { Progress << "hide"; }
    void TellProblem(const QString &text) override
    {
        ADD_FAILURE() << "unexpected problem for the status bar: " << text.toStdString();
    }

    // The texts of the messages and questions, in order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const TAsked &a : Asked)
            texts << a.Text;
        return texts;
    }

    std::vector<TAsked> Asked;
    std::deque<int> Answers; // for questions; a message with only "OK" answers itself
    std::deque<std::optional<QString>> OpenChoices;
    std::deque<std::optional<QString>> SaveChoices;
    std::vector<TFileChoice> OpenRequests;
    std::vector<TFileChoice> SaveRequests;
    int Changes = 0;
    std::function<void()> OnAsked;
    QStringList Progress;

private:
    // Two cases return nullopt here. A queued nullopt plays the user who cancels, while an empty
    // queue means that the test foresaw no chooser, which is reported as a failure.
    static std::optional<QString> Choose(const TFileChoice &choice,
                                         std::vector<TFileChoice> &requests,
                                         std::deque<std::optional<QString>> &choices)
    {
        requests.push_back(choice);
        if (choices.empty()) {
            ADD_FAILURE() << "unexpected file chooser: " << choice.Title.toStdString();
            return std::nullopt;
        }
        // Both values are taken out before pop_front, which destroys the element they come from.
        const bool cancelled = !choices.front().has_value();
        const QString path = choices.front().value_or(QString());
        choices.pop_front();
        if (cancelled)
            return std::nullopt;
        return path;
    }
};

// A document over a fresh file list, with a home folder and a folder of files of its own.
class DocumentRig : public ::testing::Test
{
protected:
    DocumentRig()
    {
        // Qt allows one application object at a time, so one is made only if none exists. FApp
        // owns it, so it ends with this test's fixture.
        if (!QCoreApplication::instance()) {
            // QCoreApplication keeps using argc and argv for as long as it lives, so they must
            // outlive it; hence they are static.
            static int argc = 1;
            static char name[] = "playlist_tests";
            static char *argv[] = {name, nullptr};
            FApp = std::make_unique<QCoreApplication>(argc, argv);
        }
        QDir(Dir.path()).mkpath("home");
        // A text file is no clip; everything else plays.
        Probe.Answer = [](const QString &fileName) {
            return TScriptedProbe::Result(fileName.endsWith(".txt") ? TProbeVerdict::Fail
                                                                    : TProbeVerdict::Ok);
        };
        // The document is built last, when the home folder exists and the probe has its answer.
        Doc = std::make_unique<TPlayListDocument>(Rows, Owner, Host, &Probe, Settings, Home());
    }

    QString Home() const { return Dir.filePath("home"); }

    // Makes an empty file and the folders above it, so "other/a.avi" works as well. A file already
    // there is emptied.
    QString Touch(const QString &name) const
    {
        const QString path = Dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        return path;
    }

    // A playlist file naming the given video files, each captioned with its bare name.
    QString SaveList(const QString &name, const QStringList &fileNames) const
    {
        TPlayList playList;
        for (const QString &file : fileNames) {
            TClip &item = playList.Clips.emplace_back();
            item.Active = true;
            item.Caption = QFileInfo(file).fileName();
            item.FileName = file;
        }
        const QString path = Dir.filePath(name);
        EXPECT_TRUE(SavePlayListFile(path, playList).Ok());
        return path;
    }

    // A list that does not load fails the test and gives no captions; PlayList is dereferenced
    // only after a good load.
    QStringList ReadListCaptions(const QString &path) const
    {
        const TPlayListLoadResult loaded = LoadPlayListFile(path);
        EXPECT_TRUE(loaded.Ok()) << path.toStdString();
        QStringList captions;
        if (loaded.Ok()) {
            for (int i = 0; i < int(loaded.PlayList->Clips.size()); ++i)
                captions << loaded.PlayList->Clips[size_t(i)].Caption;
        }
        return captions;
    }

    // Gives the clip a path in the test's folder but creates no file there. Call Touch as well
    // where the file must exist.
    void AddRow(const QString &caption)
    {
        TClip clip;
        clip.Caption = caption;
        clip.FileName = Dir.filePath(caption);
        Rows.Append(clip);
    }

    QStringList Captions() const
    {
        QStringList captions;
        for (int row = 0; row < Rows.Count(); ++row)
            captions << Rows.At(row).Caption;
        return captions;
    }

    // Members are destroyed in reverse order, so the application object goes last. Doc stands at
    // the end and goes first, while the rows, host and probe it was built on are still alive.
    std::unique_ptr<QCoreApplication> FApp;
    QTemporaryDir Dir;
    TSettings Settings;
    TClipList Rows;
    // Counts the lists handed over: a load or New.
    TRowsOwner Owner{Rows};
    TFakeDocumentHost Host;
    // Called on worker threads.
    TScriptedProbe Probe;
    std::unique_ptr<TPlayListDocument> Doc;
};

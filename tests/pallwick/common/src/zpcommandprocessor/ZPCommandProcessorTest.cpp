// ZPCommandProcessor: nested transactions, rollback, dirty state and what the document hears.
#include "pallwick/common/src/zpcommandprocessor/ZPCommandProcessor.h"
#include "pallwick/common/src/zpcommandprocessor/ZPDocument.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/debug.h>

namespace
{
// Records "+A" for each Do of A and "-A" for each Undo, in one shared journal.
class JournalCommand : public ZPCommand
{
public:
    JournalCommand(std::string name, std::string& journal, int* alive = nullptr,
                   bool fail_undo = false)
        : ZPCommand(true), m_name(std::move(name)), m_journal(journal), m_alive(alive),
          m_failUndo(fail_undo)
    {
        m_commandName = m_name;
        if (m_alive)
            ++*m_alive;
    }
    ~JournalCommand() override
    {
        if (m_alive)
            --*m_alive;
    }
    bool Do() override
    {
        m_journal += "+" + m_name;
        ++done;
        return true;
    }
    bool Undo() override
    {
        if (m_failUndo)
            return false;
        m_journal += "-" + m_name;
        return true;
    }

private:
    std::string m_name;
    std::string& m_journal;
    int* m_alive;
    bool m_failUndo;
};

// Only what the processor calls: document_was_updated.
class RecordingDocument : public ZPDocument
{
public:
    std::vector<bool> updates;

    void document_was_updated(bool modified) override { updates.push_back(modified); }

    void notify_watchers(const ZubWatcherEvent&) override {}
    void notify_watchers_async(ZubRunnableHandler*, const ZubWatcherEvent&) override {}
    void kill_watchable() override {}
    void chain_watcher(ZubWatcherBase*, ZubWatchable*) override {}
    void unchain_watcher(ZubWatcherBase*) override {}
    void add_ref(int) override {}
    bool release(int) override { return false; }
    std::int32_t get_ref_count() const override { return 1; }
    ZPCommandProcessor* get_command_processor() override { return nullptr; }
};

struct Assertions
{
    static inline std::vector<std::string> seen;
    wxAssertHandler_t previous;
    Assertions()
    {
        seen.clear();
        previous = wxSetAssertHandler(
            [](const wxString&, int, const wxString&, const wxString& cond, const wxString& msg)
            { seen.push_back(cond.ToStdString() + "|" + msg.ToStdString()); });
    }
    ~Assertions() { wxSetAssertHandler(previous); }
};

// The shape of a history: names of plain commands, "[...]" for lists; "*" marks the
// current command of the history.
std::string shape(const ZPCommandProcessorBase::CommandList& list,
                  const ZPCommandProcessorBase::Node* current = nullptr)
{
    std::string text;
    for (auto* node = list.Begin().node(); node; node = node->next)
    {
        if (!text.empty())
            text += " ";
        if (auto* nested = dynamic_cast<wxCommandList*>(node->value))
            text += "[" + shape(nested->commands) + "]";
        else
            text += node->value->GetName().ToStdString();
        if (node == current)
            text += "*";
    }
    return text;
}

struct Fixture
{
    std::string journal;
    int alive = 0;
    ZPCommandProcessor processor;

    void submit(const char* name) { processor.Submit(new JournalCommand(name, journal, &alive)); }
};

std::string history_of(const ZPCommandProcessor& processor)
{
    const auto& commands = processor.GetCommands();
    const ZPCommandProcessorBase::Node* current = nullptr;
    for (auto* node = commands.Begin().node(); node; node = node->next)
        if (node->value == processor.GetCurrentCommand())
            current = node;
    return shape(commands, current);
}
} // namespace

TEST(ZPCommandProcessorTest, TransactionSequences)
{
    struct Case
    {
        const char* name;
        void (*run)(Fixture&);
        const char* history;
        const char* journal;
    };
    const Case cases[] = {
        {"empty commit leaves no trace",
         [](Fixture& f)
         {
             f.submit("X");
             f.processor.StartTransaction();
             f.processor.CommitTransaction();
         },
         "X*", "+X"},
        {"one step undoes B then A, redo replays A then B",
         [](Fixture& f)
         {
             f.processor.StartTransaction();
             f.submit("A");
             f.submit("B");
             f.processor.CommitTransaction();
             f.processor.Undo();
             f.journal += "|";
             f.processor.Redo();
         },
         "[A B]*", "+A+B-B-A|+A+B"},
        {"nested lists",
         [](Fixture& f)
         {
             f.processor.StartTransaction();
             f.processor.StartTransaction();
             f.submit("A");
             f.processor.CommitTransaction();
             f.processor.CommitTransaction();
         },
         "[[A]]*", "+A"},
        {"rollback undoes and restores the history",
         [](Fixture& f)
         {
             f.submit("X");
             f.processor.StartTransaction();
             f.submit("A");
             f.processor.RollbackTransaction();
         },
         "X*", "+X+A-A"},
        {"rollback of a nested transaction keeps the outer one",
         [](Fixture& f)
         {
             f.processor.StartTransaction();
             f.submit("A");
             f.processor.StartTransaction();
             f.submit("B");
             f.processor.RollbackTransaction();
             f.submit("C");
             f.processor.CommitTransaction();
         },
         "[A C]*", "+A+B-B+C"},
        {"undo commits the open transactions first",
         [](Fixture& f)
         {
             f.submit("X");
             f.processor.StartTransaction();
             f.submit("A");
             f.processor.StartTransaction();
             f.submit("B");
             f.processor.Undo();
         },
         "X* [A [B]]", "+X+A+B-B-A"},
        {"restart with none open starts one, else commits the innermost",
         [](Fixture& f)
         {
             f.processor.RestartTransaction();
             f.submit("A");
             f.processor.RestartTransaction();
             f.submit("B");
             f.processor.CommitTransaction();
         },
         "[A] [B]*", "+A+B"},
        {"storing after an undo drops the redo part",
         [](Fixture& f)
         {
             f.submit("A");
             f.submit("B");
             f.processor.Undo();
             f.submit("C");
         },
         "A C*", "+A+B-B+C"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.run(f);
        EXPECT_EQ(history_of(f.processor), c.history);
        EXPECT_EQ(f.journal, c.journal);
        EXPECT_FALSE(f.processor.IsTransactionStarted());
        EXPECT_EQ(f.processor.last_command_list, nullptr);
    }
}

TEST(ZPCommandProcessorTest, RestartWithNoneOpenStartsLevelOne)
{
    ZPCommandProcessor processor;
    processor.RestartTransaction();
    EXPECT_EQ(processor.transaction_level, 1);
    ASSERT_NE(processor.last_command_list, nullptr);
    EXPECT_FALSE(processor.last_command_list->is_nested());
    processor.StartTransaction();
    EXPECT_EQ(processor.transaction_level, 2);
    EXPECT_TRUE(processor.last_command_list->is_nested());
    processor.RestartTransaction(); // commits the (empty) innermost, starts a new one
    EXPECT_EQ(processor.transaction_level, 2);
}

TEST(ZPCommandProcessorTest, MisuseIsReportedAndChangesNothing)
{
    Assertions assertions;
    Fixture f;
    f.submit("A");
    f.processor.CommitTransaction();
    f.processor.RollbackTransaction();
    EXPECT_EQ(Assertions::seen,
              (std::vector<std::string>{"transaction_level!=0|No transaction opened",
                                        "transaction_level!=0|No transaction opened"}));
    EXPECT_EQ(f.processor.transaction_level, 0);
    EXPECT_EQ(history_of(f.processor), "A*");

    // A level that disagrees with the nesting is refused as well.
    Assertions::seen.clear();
    f.processor.StartTransaction();
    f.processor.transaction_level = 2;
    f.processor.RollbackTransaction();
    ASSERT_EQ(Assertions::seen.size(), 1u);
    EXPECT_NE(Assertions::seen[0].find("inconsistency between nesting and transaction level"),
              std::string::npos);
    EXPECT_EQ(f.processor.transaction_level, 2);
    f.processor.transaction_level = 1;
    f.processor.RollbackTransaction();
    EXPECT_EQ(history_of(f.processor), "A*");
}

TEST(ZPCommandProcessorTest, RolledBackListsAreDeletedWithTheirCommands)
{
    Fixture f;
    f.processor.StartTransaction();
    f.submit("A");
    f.processor.StartTransaction();
    f.submit("B");
    EXPECT_EQ(f.alive, 2);
    f.processor.RollbackTransaction();
    EXPECT_EQ(f.alive, 1);
    f.processor.RollbackTransaction();
    EXPECT_EQ(f.alive, 0);
    EXPECT_TRUE(f.processor.GetCommands().is_empty());

    // A failed undo inside a rollback still removes and deletes the list.
    f.processor.StartTransaction();
    f.processor.Submit(new JournalCommand("F", f.journal, &f.alive, true));
    f.submit("G");
    f.journal.clear();
    f.processor.RollbackTransaction();
    EXPECT_EQ(f.journal, "-G");
    EXPECT_EQ(f.alive, 0);
    EXPECT_TRUE(f.processor.GetCommands().is_empty());
    EXPECT_FALSE(f.processor.CanUndo());

    f.submit("H");
    f.processor.clear_all();
    EXPECT_EQ(f.alive, 0);
}

TEST(ZPCommandProcessorTest, DirtyStateAndDocumentUpdates)
{
    RecordingDocument document;
    Fixture f;
    f.processor.document = &document;
    f.processor.MarkAsSaved();
    EXPECT_FALSE(f.processor.IsDirty());
    f.submit("A");
    EXPECT_TRUE(f.processor.IsDirty());
    f.processor.Undo();
    EXPECT_FALSE(f.processor.IsDirty());
    EXPECT_EQ(document.updates, (std::vector<bool>{true, false}));

    document.updates.clear();
    f.processor.StartTransaction();
    document.updates.clear();
    f.processor.StartTransaction();
    f.submit("B");
    f.submit("C");
    f.processor.CommitTransaction();
    EXPECT_TRUE(document.updates.empty());
    f.processor.CommitTransaction();
    EXPECT_EQ(document.updates, (std::vector<bool>{true}));

    f.processor.MarkAsSaved();
    EXPECT_FALSE(f.processor.IsDirty());
    document.updates.clear();
    f.processor.clear_all();
    EXPECT_EQ(document.updates, (std::vector<bool>{false}));
}

TEST(ZPCommandProcessorTest, CommandListCanUndoAndFailures)
{
    std::string journal;
    wxCommandList empty;
    EXPECT_TRUE(empty.CanUndo());
    EXPECT_TRUE(empty.Undo());
    EXPECT_TRUE(empty.Do());

    // A failing undo stops with current on the failed command.
    wxCommandList list;
    list.commands.AddTail(new JournalCommand("A", journal));
    list.commands.AddTail(new JournalCommand("F", journal, nullptr, true));
    list.commands.AddTail(new JournalCommand("B", journal));
    ASSERT_TRUE(list.Do());
    EXPECT_EQ(list.current, list.commands.Last().node());
    EXPECT_FALSE(list.Undo());
    EXPECT_EQ(journal, "+A+F+B-B");
    EXPECT_EQ(list.current->value->GetName(), "F");
}

TEST(ZPCommandProcessorTest, ClassRecords)
{
    for (const char* name : {"ZPDocument", "ZPDocumentOptions", "ZPDocumentImportExportData",
                             "ZPDocumentImportExportState"})
    {
        const wxClassInfo* info = wxClassInfo::FindClass(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_FALSE(info->IsDynamic()) << name;
    }
    const wxClassInfo* list = wxClassInfo::FindClass("wxCommandList");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsKindOf(wxClassInfo::FindClass("ZPCommandBase")));
    EXPECT_TRUE(wxClassInfo::FindClass("ZPDocument")->IsKindOf(CLASSINFO(ZubInterpretObject)));
    
}

/*
 * Runs each test with a detached table and a hook that answers message boxes in code. The hook
 * records the text, then returns a queued answer or a default. Fill and Cells carry whole tables
 * in and out as rows of strings.
 */
#pragma once
// A table on a sheet of its own with every message box answered and kept.
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <deque>
#include <memory>
#include "platform/msgbox.h"
#include "table/table.h"

class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMessageBoxHook([this](const QString& text, UINT type) {
            m_messages << text;
            if (!m_answers.empty()) {
                const int a = m_answers.front();
                m_answers.pop_front();
                return a;
            }
            // The low four bits hold the button set: MB_YESNO | MB_ICONQUESTION is 0x24, masked to
            // 4, so IDYES.
            return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
        });
        m_table = CTable::CreateDetached(nullptr);
    }
    // The hook captures this, so it must go before the fixture does.
    void TearDown() override { SetMessageBoxHook(nullptr); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // A table of texts, row by row.
    void Fill(CTable& t, const std::vector<std::vector<QString>>& rows)
    {
        // The first row sets the column count, so no row may be longer. A failure leaves only
        // Fill; the calling test runs on.
        ASSERT_TRUE(t.NewTable(int(rows.size()), rows.empty() ? 0 : int(rows[0].size())));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                t.SetCell(int(r), int(c), WStringFromCString(rows[r][c]));
    }
    std::vector<std::vector<QString>> Cells(const CTable& t) const
    {
        std::vector<std::vector<QString>> out(size_t(t.GetRowCount()));
        for (int r = 0; r < t.GetRowCount(); ++r)
            for (int c = 0; c < t.GetColCount(); ++c) {
                const WString w = t.GetCell(r, c);
                out[size_t(r)].push_back(QString::fromUtf16(w.data(), qsizetype(w.size())));
            }
        return out;
    }

    QTemporaryDir m_dir;
    QStringList m_messages;
    // Taken from the front, one per box, whatever buttons it has.
    std::deque<int> m_answers;
    std::unique_ptr<CTable> m_table;
};

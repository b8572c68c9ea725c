// The fixed words the user keeps and the input history the typed texts feed.
#include <algorithm>
#include "app/fixworddlg.h"
#include "app/layboardapp.h"
#include "app/layboarddoc.h"
#include "platform/cmdtarget.h"
#include "resources/resource.h"

void CLayboardDoc::OnFixWords()
{
    EndDirectEdit();
    CFixWordDlg dlg(&m_fixWords, GetDialogParent());
    dlg.exec();
    CLayboardApp::SaveFixWordHistory(m_fixWords);
}

void CLayboardDoc::OnUpdateFixWords(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!IsEmptyDocument());
}

void CLayboardDoc::AddToInputHistory(const WString& text)
{
    // Text lines end with CR LF: the CR is no part of the line, so that a
    // typed line can equal a fixed word.
    const QString all = QString::fromStdU16String(text);
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = all.indexOf(QLatin1Char('\n'), start);
        if (lf < 0)
            break;
        QString line = all.mid(start, lf - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // An empty line ends the scan.
        if (line.isEmpty())
            break;
        if (!m_fixWords.contains(line) && !m_inputHistory.contains(line)) {
            m_inputHistory.append(line);
            while (m_inputHistory.size() > kMaxInputHistory)
                m_inputHistory.removeFirst();
        }
        start = lf + 1;
    }
}

void CLayboardDoc::TakeWordLists(const QStringList& fixWords, const QStringList& inputHistory)
{
    m_fixWords = fixWords.mid(std::max<qsizetype>(0, fixWords.size() - kMaxFixWords));
    m_inputHistory = inputHistory.mid(std::max<qsizetype>(0, inputHistory.size() - kMaxInputHistory));
}

// Messages the program shows from the string table, text by text: a wrong id
// or a changed text shows up here.
#include <gtest/gtest.h>
#include "platform/stringtable.h"
#include "resources/resource.h"

// Each row pairs an id with the exact text LoadResString must return. Whole strings are compared,
// so half-width kana, line breaks and the placeholders %1, %2, %s and %d all count. A message
// added to the string table is guarded only once it has a row here, and a text changed on purpose
// must be changed in its row too.
TEST(Messages, EachIdHasItsText)
{
    const struct {
        UINT id;
        // A UTF-16 literal, so QString::fromUtf16 can take it as it stands; that call reads up to
        // the terminating zero.
        const char16_t* text;
    } cases[] = {
        {IDS_RECOG_MISSING, u"認識ﾗｲﾌﾞﾗﾘ Recog.so を読み込めないため、%1を実行できません。"},
        {IDS_RECOG_FAILED, u"%1が失敗しました。\n\n%2"},
        {IDS_RECOG_BAD_PICTURE, u"画像が壊れているか、大きすぎます。"},
        {IDS_RECOG_NO_MEMORY, u"ﾒﾓﾘが足りません。"},
        {IDS_RECOG_NOT_EXAMINED, u"画像を調べることができませんでした。"},
        {IDS_ASK_AUTO_TABLE, u"「自動表認識」を実行しますか？"},
        {IDS_ALREADY_OPEN, u"このファイルは既に開いています。"},
        {IDS_HELP_MISSING, u"ﾍﾙﾌﾟﾌｧｲﾙ %1 が見つかりません。"},
        {IDS_HELP_UNOPENED, u"ﾍﾙﾌﾟﾌｧｲﾙ %1 を開くことができません。"},
        {IDS_EARLIER_IMAGE_MISSING, u"このファイルに指定された画像ファイルが見つかりません。新しい背景画像を開いてください。"},
        {IDS_EARLIER_TABLE_MISSING, u"このファイルに指定された表データファイルが見つかりません。新しい表データを開きますか？"},
        {IDS_FILE_ACCESS_DENIED, u"ファイルアクセスが禁止になります。"},
        {IDS_FILE_NOT_FOUND, u"ファイルが見つかりません。"},
        {IDS_FILE_BAD_HANDLE, u"不正なファイルハンドルを使用しています。"},
        {IDS_FILE_IN_USE, u"ほかのアプリケ-ションで利用されているためアクセスできません。"},
        {IDS_TABLE_TOO_LARGE, u"表ﾃﾞｰﾀのｻｲｽﾞが大きすぎます。"},
        {IDS_TABLE_UNREADABLE, u"表ﾃﾞｰﾀﾌｧｲﾙを読み込むことができませんでした。"},
        {IDS_PDF_UNREADABLE, u"PDFファイルを読み込むことが出来ません。"},
        {IDS_PDF_CONVERTING, u"変換中..."},
        {IDS_PDF_PROTECTED, u"パスワード保護されています。"},
        {IDS_BULKTEXT_PLACE_PROMPT, u"配置が決定したら右クリックをするか、オブジェクトの外をクリックしてください。"},
        {IDS_BULKTEXT_TOO_MANY, u"作成できるｵﾌﾞｼﾞｪｸﾄの上限数を超えています"},
        {IDS_SCAN_READING, u"読み取り中..."},
        {IDS_SCAN_BAD_AREA, u"読み取り範囲が正しくありません。"},
        {IDS_SCAN_NO_PAPER, u"原稿がありません。"},
        {IDS_SCAN_READ_FAILED, u"読み取りに失敗しました。(%1)"},
        {IDS_CANNOT_LOAD, u"%s\nを読み込むことが出来ません。"},
        {IDS_TABLE_PRINT_ABORT, u"印刷を中止するためにはは、[ｷｬﾝｾﾙ]をｸﾘｯｸしてください。"},
        {IDS_PDF_OUTPUT_PRINTER, u"PDF ファイルに出力"},
        {IDS_PRINT_PAGE_RANGE, u"印刷ﾍﾟｰｼﾞは、1～%dの間で設定してください。"},
        // The document frame's own: asking to save, a load and a save that failed.
        {61716, u"%1 への変更を保存しますか?"},
        {IDS_LOAD_FAILED, u"ﾌｧｲﾙを読み込むことができません。"},
        {IDS_SAVE_FAILED, u"ﾌｧｲﾙを保存することができません。"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong text. The rows share one source line, so the id streamed at the end is what tells them
    // apart in a failure.
    for (const auto& c : cases)
        EXPECT_EQ(LoadResString(c.id), QString::fromUtf16(c.text)) << c.id;
}

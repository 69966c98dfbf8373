/*
 * Holds user-facing messages as constants, plus small functions for those that carry a name, a
 * status or an address. The constants are views of string literals and stay valid for the whole
 * run; callers copy them into the owning message of an Error. The functions return new strings
 * because their text is put together per call. Technical detail for the log travels separately, in
 * the Error's detail field.
 */
#pragma once

#include <string>
#include <string_view>

// Every text a user can read from the service, in one place.
namespace tolvaren::text {

inline constexpr std::string_view kBadJson = "请求体不是有效的 JSON";
// Separate from kBadJson because a body such as `[]` parses correctly but has no named fields to
// read.
inline constexpr std::string_view kBodyNotObject = "请求体必须是 JSON 对象";
// One text covers both an absent field and one of the wrong type: `id` gives "缺少字段或类型不对：id".
inline std::string missing_field(std::string_view name) {
  return "缺少字段或类型不对：" + std::string(name);
}

inline constexpr std::string_view kPathEmpty = "路径不能为空";
inline constexpr std::string_view kPathAbsolute = "路径必须是知识库内的相对路径";
inline constexpr std::string_view kPathParent = "路径不能包含“..”";
inline constexpr std::string_view kPathBadCharacter = "路径包含不允许的字符";
inline constexpr std::string_view kPathTooLong = "路径太长";
// The accepted endings are spelled out here, so this text has to change together with the check it
// reports.
inline constexpr std::string_view kPathExtension = "笔记路径必须以 .md、.excalidraw.md 或 .excalidraw 结尾";
inline constexpr std::string_view kPathHidden = "不能使用以“.”开头的文件夹或文件名";
inline constexpr std::string_view kNoteTitleHidden = "笔记标题不能以“.”开头：这样的文件是隐藏文件，知识库里看不到它";
inline constexpr std::string_view kPathOutside = "路径不在知识库内";
inline constexpr std::string_view kIdInvalid = "笔记 id 无效";

inline constexpr std::string_view kReadFailed = "读取文件失败";
inline constexpr std::string_view kWriteFailed = "写入文件失败";
inline constexpr std::string_view kDeleteFailed = "删除文件失败";
inline constexpr std::string_view kConflict = "文件已在外部修改";
inline constexpr std::string_view kIndexFailed = "无法读写知识库索引（.quob/）";

inline constexpr std::string_view kVaultLoading = "知识库正在加载，请稍候";
inline constexpr std::string_view kVaultOpenFailed = "无法打开知识库目录";
inline constexpr std::string_view kNoSuchEndpoint = "本地服务没有这个接口";
inline constexpr std::string_view kNotFound = "没有找到这个文件";
inline constexpr std::string_view kHostRefused = "拒绝访问：请求的主机名不是本地服务";
inline constexpr std::string_view kOriginRefused = "拒绝访问：请求来自其他网站";
inline constexpr std::string_view kInternal = "本地服务内部错误";
inline constexpr std::string_view kShuttingDown = "本地服务正在退出";

inline constexpr std::string_view kAssetNotFound = "没有找到这个附件";
inline constexpr std::string_view kAssetOutside = "附件路径不在知识库内";

inline constexpr std::string_view kSettingsPathEmpty = "请填写目录路径";
inline constexpr std::string_view kSettingsPathRelative = "请填写绝对路径（可以以 ~ 开头）";
inline constexpr std::string_view kSettingsNotDirectory = "这个路径已存在，但不是目录";
inline constexpr std::string_view kSettingsCreateFailed = "无法创建知识库目录";
inline constexpr std::string_view kSettingsSaveFailed = "保存知识库路径设置失败";
inline constexpr std::string_view kSettingsInsideQuob = "知识库目录不能放在另一个知识库的 .quob 里";

// Trash.
inline constexpr std::string_view kTrashRoot = "不能把整个知识库移入回收站";
inline constexpr std::string_view kTrashFolderMissing = "这个文件夹不存在";
inline constexpr std::string_view kTrashInsideTrash = "回收站里的文件夹不能再移入回收站";
inline constexpr std::string_view kTrashMoveFailed = "移入回收站失败";
inline constexpr std::string_view kTrashBatchInvalid = "回收站批次 id 无效";
inline constexpr std::string_view kTrashBatchMissing = "回收站里没有这一批文件";
inline constexpr std::string_view kTrashRestorePartly = "有文件没能搬回原位，留在了回收站里";
inline constexpr std::string_view kTrashDeleteFailed = "删除回收站里的文件失败";
inline constexpr std::string_view kRestoreSuffix = "(恢复)";
inline constexpr std::string_view kOrphanBatchName = "未引用的附件";

// Attachments.
inline constexpr std::string_view kAssetEmpty = "文件是空的";
// The limit is written into the text, so a changed limit needs a changed message.
inline constexpr std::string_view kAssetTooLarge = "文件超过 20 MB";
// An empty name is shown as "未知", so the message doesn't break off after the colon.
inline std::string unsupported_type(std::string_view name) {
  return "不支持的文件类型：" + std::string(name.empty() ? "未知" : name);
}
inline constexpr std::string_view kAssetDataUrl = "附件内容不是有效的 data URL";
inline constexpr std::string_view kAssetNameInvalid = "附件名无效：不能为空，不能以“.”开头，也不能包含 / \\ 或控制字符";
inline constexpr std::string_view kAssetNotAttachment = "这个文件不是附件";
inline constexpr std::string_view kAssetsNoneToTrash = "没有可以移入回收站的附件";
inline std::string asset_not_found(std::string_view name) {
  return "没有找到附件「" + std::string(name) + "」";
}

// Web clipping.
inline constexpr std::string_view kClipInvalidUrl = "不是有效网址：只支持 http 和 https 地址";
inline constexpr std::string_view kClipDuplicate = "这个网址已经剪藏过";
// run_helper pairs this with ErrorCode::Unavailable after killing a helper at its deadline, while
// its other failures use ErrorCode::Internal.
inline constexpr std::string_view kClipTimeout = "抓取超时：网页太久没有响应";
// The number stays visible to the user: 404 gives "抓取失败：网页返回 HTTP 404".
inline std::string clip_http_status(int status) {
  return "抓取失败：网页返回 HTTP " + std::to_string(status);
}
inline constexpr std::string_view kClipFetchFailed = "抓取失败：无法连接到这个网址";
inline constexpr std::string_view kClipTooLarge = "抓取失败：网页太大";
inline constexpr std::string_view kClipNotHtml = "抓取失败：这个网址不是网页";
inline constexpr std::string_view kClipNoArticle = "没有从网页里找到正文";
// run_helper uses this one text for pipe, spawn, answer size and exit status failures; only the
// detail tells them apart.
inline constexpr std::string_view kClipHelperFailed = "剪藏工具运行失败";
inline constexpr std::string_view kClipUntitled = "网页剪藏";
inline constexpr std::string_view kClipStubSaved = "网页没能抓取，已存为待读";
// Builds Markdown: the address as a link whose label and target are the same, an empty line, then
// a quote with the reason. The empty line makes the quote a block of its own. The reason lands
// inside brackets in mid-sentence, so it reads best as a phrase without a closing full stop, as
// the clip messages above are.
inline std::string clip_stub_body(std::string_view url, std::string_view reason) {
  return "[" + std::string(url) + "](" + std::string(url) + ")\n\n> 待读：这篇网页没能抓取正文（" + std::string(reason) +
         "），稍后可以打开原网页阅读。\n";
}

}  // namespace tolvaren::text

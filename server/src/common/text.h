#pragma once

#include <string>
#include <string_view>

// Every text a user can read from the service, in one place.
namespace tolvaren::text {

inline constexpr std::string_view kBadJson = "请求体不是有效的 JSON";
inline constexpr std::string_view kBodyNotObject = "请求体必须是 JSON 对象";
inline std::string missing_field(std::string_view name) {
  return "缺少字段或类型不对：" + std::string(name);
}

inline constexpr std::string_view kPathEmpty = "路径不能为空";
inline constexpr std::string_view kPathAbsolute = "路径必须是知识库内的相对路径";
inline constexpr std::string_view kPathParent = "路径不能包含“..”";
inline constexpr std::string_view kPathBadCharacter = "路径包含不允许的字符";
inline constexpr std::string_view kPathTooLong = "路径太长";
inline constexpr std::string_view kPathExtension = "笔记路径必须以 .md、.excalidraw.md 或 .excalidraw 结尾";
inline constexpr std::string_view kPathHidden = "不能使用以“.”开头的文件夹或文件名";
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

inline constexpr std::string_view kSettingsPathEmpty = "请填写目录路径";
inline constexpr std::string_view kSettingsPathRelative = "请填写绝对路径（可以以 ~ 开头）";
inline constexpr std::string_view kSettingsNotDirectory = "这个路径已存在，但不是目录";
inline constexpr std::string_view kSettingsCreateFailed = "无法创建知识库目录";
inline constexpr std::string_view kSettingsSaveFailed = "保存知识库路径设置失败";
inline constexpr std::string_view kSettingsInsideQuob = "知识库目录不能放在另一个知识库的 .quob 里";

}  // namespace tolvaren::text

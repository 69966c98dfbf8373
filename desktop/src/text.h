#pragma once

// Every text the host shows or prints, exactly as the user reads it.

#include <string_view>

namespace tolvaren::text {

inline constexpr std::string_view kStartupPrefix = "[Tolvaren] ";

inline constexpr std::string_view kRuntimeNotFoundHead = "找不到 agentd 运行时（已检查：";
inline constexpr std::string_view kRuntimeNotFoundSeparator = "、";
inline constexpr std::string_view kRuntimeNotFoundTail = "）。\n请在仓库根目录运行 pnpm desktop:prepare 后重试。";
inline constexpr std::string_view kDataDirUnknown = "无法解析应用数据目录：";
inline constexpr std::string_view kNoLoopbackPort = "找不到可用的本地端口：";
inline constexpr std::string_view kEntryNotFoundHead = "找不到 agentd 入口：";
inline constexpr std::string_view kEntryNotFoundTail = "。\n请先在仓库根目录运行 pnpm desktop:prepare。";
inline constexpr std::string_view kNodeNotFound = "找不到 Node sidecar：";
inline constexpr std::string_view kNodeStartFailed = "启动 Node sidecar 失败：";

inline constexpr std::string_view kNotReadyHead = "dorede 没有在 ";
inline constexpr std::string_view kNotReadyTail = " 秒内就绪。";
inline constexpr std::string_view kNoServiceOutput = "dorede 没有输出日志。";
inline constexpr std::string_view kInvalidAddressHead = "无效的本地地址 ";
inline constexpr std::string_view kInvalidAddressSeparator = "：";
inline constexpr std::string_view kMainWindowFailed = "创建主窗口失败：";

inline constexpr std::string_view kErrorWindowTitle = "Tolvaren 启动失败";
inline constexpr std::string_view kErrorWindowHeading = "Tolvaren 无法启动本地服务";
inline constexpr std::string_view kErrorPageAddressFailed = "无法生成错误页地址：";
inline constexpr std::string_view kErrorWindowFailed = "创建错误窗口失败：";

inline constexpr std::string_view kAccountEmpty = "account 不能为空";
inline constexpr std::string_view kAccountTooLong = "account 不能超过 128 个字符";
inline constexpr std::string_view kAccountCharacters = "account 只能包含字母、数字和 . _ - :";

inline constexpr std::string_view kThreadFailed = "unable to create thread with 8MiB stack";
inline constexpr std::string_view kConfigFailed = "error while creating the generated configuration";
inline constexpr std::string_view kBuildFailed = "failed to build Tolvaren desktop application";

}  // namespace tolvaren::text

namespace tolvaren::text {

// The page bridge and the keychain facility.
inline constexpr std::string_view kBridgeRefused = "此页面无权调用宿主命令：";
inline constexpr std::string_view kBridgeUnknownCommand = "未知的宿主命令：";
inline constexpr std::string_view kBridgeArgumentsNotObject = "命令参数必须是 JSON 对象";
inline constexpr std::string_view kBridgeMissingArgument = "缺少参数：";
inline constexpr std::string_view kBridgeArgumentNotString = "参数必须是字符串：";
inline constexpr std::string_view kKeychainLocked = "钥匙串已锁定，请先解锁后重试";
inline constexpr std::string_view kKeychainUnavailable = "无法连接系统钥匙串：";

}  // namespace tolvaren::text

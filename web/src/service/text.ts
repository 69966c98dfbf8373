// Visible texts of the service link and the vault connection, exactly as users read them.
export const text = {
  httpStatus: (status: number) => `HTTP ${status}`,
  serviceUnreachable: '无法连接本地服务',
  vaultListingInvalid: '本地服务返回的知识库数据无法识别',
  conflictTitle: '文件已在外部修改',
  conflictDescription: (title: string) => `《${title}》已采用磁盘上的最新版本`,
  diskChangedTitle: '磁盘上的文件被修改',
  removedWithDraftTitle: '磁盘上的文件已被删除',
  removedWithDraftDescription: (title: string) => `《${title}》有未保存的修改，已重新写回知识库`,
  diskChangedDescription: (title: string) => `《${title}》当前草稿已保留，保存时会以磁盘为准`,
  conflictSnapshot: '外部修改前的本地内容',
} as const

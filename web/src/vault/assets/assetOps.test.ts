import { beforeEach, describe, expect, it, vi } from 'vitest'
import { AssetUploadError, assetDataUrl, drawingImageName, formatSize, renameAsset, uploadFile, uploadName, validateUpload } from './assetOps'

const sent: { url: string; body: Record<string, unknown> | null }[] = []
let answer: { status: number; body: unknown }

beforeEach(() => {
  sent.length = 0
  answer = { status: 200, body: {} }
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      sent.push({ url, body: typeof init.body === 'string' ? JSON.parse(init.body) : null })
      const { status, body } = answer
      return { ok: status < 300, status, text: async () => JSON.stringify(body), blob: async () => new Blob(['hi'], { type: 'text/plain' }) }
    }),
  )
})

const file = (name: string, size: number, type = '') => new File([new Uint8Array(size)], name, { type })
const at = new Date(2026, 0, 5, 7, 8, 9)

describe('upload limits', () => {
  const meta = (name: string, size: number, type = '') => ({ name, size, type })
  it.each<[string, ReturnType<typeof meta>, string | null, number?]>([
    ['an empty file', meta('a.png', 0, 'image/png'), '文件是空的', 400],
    ['one byte over 20 MB', meta('a.pdf', 20 * 1024 * 1024 + 1), '文件超过 20 MB', 413],
    ['exactly 20 MB', meta('a.pdf', 20 * 1024 * 1024), null],
    ['a name without attachment extension', meta('tool.exe', 3, 'application/x-msdownload'), '不支持的文件类型：tool.exe', 415],
    ['no name and an unknown type', meta('', 3, 'text/html'), '不支持的文件类型：未知', 415],
    ['an attachment extension in any case', meta('Report.PDF', 3), null],
    ['an image type with parameters', meta('', 3, 'IMAGE/PNG; charset=binary'), null],
  ])('%s', (_name, input, message, status) => {
    if (message === null) {
      expect(() => validateUpload(input)).not.toThrow()
      return
    }
    try {
      validateUpload(input)
      expect.unreachable()
    } catch (error) {
      expect(error).toBeInstanceOf(AssetUploadError)
      expect([(error as AssetUploadError).message, (error as AssetUploadError).status]).toEqual([message, status])
    }
  })
})

describe('names', () => {
  it.each([
    ['diagram.png', 'image/png', 'diagram.png'],
    ['', 'image/png', 'Pasted image 20260105-070809.png'],
    ['image', 'image/jpeg', 'Pasted image 20260105-070809.jpg'],
    ['clip.svg+xml', 'image/svg+xml', 'Pasted image 20260105-070809.svg'],
  ])('upload name of %j (%s)', (name, type, expected) => {
    expect(uploadName({ name, type }, at)).toBe(expected)
  })

  it.each([
    ['附件/photo.webp', 'image/webp', 'photo.webp'],
    ['board-image', 'image/png', 'board-image.png'],
    ['scan.bin', 'image/jpeg', 'scan.jpg'],
    ['', 'application/octet-stream', 'Pasted image 20260105-070809.png'],
  ])('board image name of %j (%s)', (stored, type, expected) => {
    expect(drawingImageName(stored, type, at)).toBe(expected)
  })
})

describe('uploadFile', () => {
  it('posts the data URL with the folder and fills the defaults of the answer', async () => {
    answer = { status: 200, body: { rel: '附件/Pasted image 1.png' } }
    const stored = await uploadFile(file('', 4, 'image/png'), '附件')
    expect(stored).toEqual({ rel: '附件/Pasted image 1.png', name: 'Pasted image 1.png', size: 0, mimeType: '' })
    expect(sent[0].url).toBe('/api/asset')
    expect(sent[0].body?.dir).toBe('附件')
    expect(String(sent[0].body?.dataURL)).toMatch(/^data:image\/png;base64,/)
    expect(String(sent[0].body?.name)).toMatch(/^Pasted image \d{8}-\d{6}\.png$/)
  })

  it.each<[string, { status: number; body: unknown }, string, number]>([
    ['a refusal with text', { status: 413, body: { error: '附件太大' } }, '附件太大', 413],
    ['a refusal without text', { status: 500, body: {} }, '上传失败（HTTP 500）', 500],
    ['a success without a path', { status: 200, body: { name: 'x.png' } }, '上传失败：服务端没有返回路径', 502],
  ])('%s', async (_name, reply, message, status) => {
    answer = reply
    await expect(uploadFile(file('a.png', 2, 'image/png'))).rejects.toMatchObject({ message, status })
  })

  it('refuses an empty file before any request', async () => {
    await expect(uploadFile(file('a.png', 0, 'image/png'))).rejects.toThrow('文件是空的')
    expect(sent).toEqual([])
  })
})

it('renames and reports the failure texts of renaming', async () => {
  answer = { status: 200, body: { rel: '附件/b.png', renamed: true } }
  expect(await renameAsset('附件/a.png', 'b.png')).toEqual({ rel: '附件/b.png', name: 'b.png', renamed: true })
  expect(sent[0].body).toEqual({ path: '附件/a.png', name: 'b.png' })
  answer = { status: 404, body: null }
  await expect(renameAsset('附件/a.png', 'b.png')).rejects.toMatchObject({ message: '重命名失败（HTTP 404）', status: 404 })
  answer = { status: 200, body: {} }
  await expect(renameAsset('附件/a.png', 'b.png')).rejects.toThrow('重命名失败：服务端没有返回路径')
})

it('reads an attachment as a data URL without the version, and gives null on failure', async () => {
  expect(await assetDataUrl('./a b.png', 'Notes')).toBe('data:text/plain;base64,aGk=')
  expect(sent[0].url).toBe('/api/asset?name=a%20b.png&from=Notes')
  answer = { status: 404, body: {} }
  expect(await assetDataUrl('missing.png')).toBeNull()
})

it.each([
  [0, '0 B'],
  [Number.NaN, '0 B'],
  [-5, '0 B'],
  [1023, '1023 B'],
  [1024, '1.0 KB'],
  [1536 * 1024, '1.5 MB'],
  [12 * 1024 + 300, '12 KB'],
  [5 * 1024 ** 4, '5120 GB'],
])('formatSize(%d) = %s', (bytes, expected) => {
  expect(formatSize(bytes)).toBe(expected)
})

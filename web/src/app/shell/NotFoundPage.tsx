import { Compass } from 'lucide-react'
import { useNavigate } from 'react-router-dom'
import { Button } from '../ui/Button'
import { EmptyState } from '../ui/EmptyState'
import { text } from './text'

export function NotFoundPage() {
  const navigate = useNavigate()
  return (
    <div className="shell-notfound">
      <EmptyState
        icon={Compass}
        title={text.notFoundTitle}
        description={text.notFoundDescription}
        action={
          <Button variant="primary" onClick={() => navigate('/space')}>
            {text.backToSpace}
          </Button>
        }
      />
    </div>
  )
}
